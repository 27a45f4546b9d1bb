/*
 * Resolves a program path to its real file and then looks for a reason that rules out replacing
 * it, stopping at the first one found. The result always carries a path, and an empty `problem`
 * means that no check objected.
 */
#include "platform/update/InstallLocation.h"
#include <QFileInfo>
#include <unistd.h>

InstallLocation InstallLocation::of(const QString& executablePath) {
    InstallLocation location;
    const QFileInfo info(executablePath);
    location.executable = info.canonicalFilePath();
    // canonicalFilePath is empty when nothing exists at the path; the path as given is then kept,
    // so the message can name it.
    if (location.executable.isEmpty() || !info.isFile()) {
        location.executable = executablePath;
        location.problem = QStringLiteral("Quillmoor can’t find its own program file (%1).").arg(executablePath);
        return location;
    }
    // Tested before write access, since root could write here and would otherwise pass.
    if (location.executable.startsWith(QLatin1String("/usr/"))) {
        location.problem = QStringLiteral("Updates for Quillmoor come from the system’s package manager.");
        return location;
    }
    const QString folder = QFileInfo(location.executable).path();
    // The folder's permission decides, not the file's: renaming a new file over the old one
    // changes the folder's entry.
    if (::access(folder.toLocal8Bit().constData(), W_OK) != 0) {
        location.problem =
            QStringLiteral("Quillmoor can’t update itself: its folder “%1” is read-only, so updates "
                           "come from whoever installed it, such as the system’s package manager.")
                .arg(folder);
    }
    return location;
}

InstallLocation InstallLocation::ofRunningProgram() {
    // The kernel's own record of the file this process runs, whatever path started it.
    return of(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}
