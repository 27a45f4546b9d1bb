#pragma once
#include <QString>

// The error of the import's own file operations, with a whole sentence ready to show.
// A `write` failure on a file's last attempt halts the import. `refused` is a failure
// of the destination that concerns this one file only (too large for the drive's file
// system, a name it does not accept): the file fails and the import goes on.
struct ImportFailure {
    enum Kind { read, write, mismatch, changed, refused };
    Kind kind;
    QString message;
    int error = 0;  // the errno behind it, where a system call failed; not part of what is shown
    bool operator==(const ImportFailure& o) const { return kind == o.kind && message == o.message; }
};
