#pragma once
#include <QString>

// Where the running program is installed, and whether it may replace itself there.
//
// A self-contained install is the program file in a folder the user can write (for example
// ~/.local/opt/quillmoor/quillmoor); an update replaces that one file. A program under /usr
// belongs to the system's package manager, and one in a folder the user cannot write to
// whoever installed it: neither updates itself. Any thread.
struct InstallLocation {
    QString executable;  // the program file's real path, links resolved
    QString problem;     // why it cannot update itself; empty for a self-contained install

    bool selfContained() const { return problem.isEmpty(); }

    static InstallLocation of(const QString& executablePath);
    static InstallLocation ofRunningProgram();
};
