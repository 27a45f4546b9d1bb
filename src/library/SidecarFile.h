#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

// Reading and replacing sidecar files without ever going through a symbolic link. A
// sidecar is replaced whole and atomically (a new file in the same folder, synced, then
// renamed over the old one), keeping its permissions and owner. A sidecar with other
// names (hard links) is refused rather than replaced: replacing would part it from them,
// and rewriting it in place could leave it half-written after a crash or a full disk, and
// would also change every copy that shares it (backup tools keep copies as hard links).
// Failures come back as a reason ("it is a link to another file") to put into a sentence.
// Safe on any thread; callers serialise writes of one file.
namespace SidecarFile {

struct Contents {
    QByteArray bytes;
    struct stat status {};  // of the file that was read
};

// The bytes of an existing regular file, opened without following a link or waiting on a
// pipe, and without touching its access time where the system allows. None with a reason
// (a link, not a regular file, larger than any sidecar, unreadable).
std::optional<Contents> read(const QString& path, QString* why);

// Replaces the file `read` returned with new bytes. Refused (reason in the result) when
// it has other names, is read-only, belongs to someone this process cannot give it to,
// or was changed or replaced since it was read. Empty on success.
QString replace(const QString& path, const QByteArray& bytes, const struct stat& wasRead);

// Writes a sidecar where none exists; never replaces a file that appeared meanwhile.
// Empty on success.
QString create(const QString& path, const QByteArray& bytes);

}  // namespace SidecarFile
