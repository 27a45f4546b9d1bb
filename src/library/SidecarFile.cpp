/*
 * Reads a sidecar together with its file status, and writes one by filling a temporary file in the
 * same folder and renaming it into place. The status from read() has to be handed to replace(),
 * which takes the permissions and owner from it and compares it with the file just before the
 * renaming. Once a temporary file exists, each failure removes it again. System errors and
 * refusals become phrases for a message, and an empty string from a write means success.
 */
#include "library/SidecarFile.h"
#include "platform/SafeFiles.h"
#include <QRandomGenerator>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace SidecarFile {
namespace {
// Sidecars are a few kilobytes; anything this large is not one to load or edit.
constexpr qint64 maxSidecar = 16 << 20;

QString leftAlone(const QString& why) { return QStringLiteral("was left as it is: ") + why; }
QString notWritten(int err) { return QStringLiteral("could not be written (%1)").arg(SafeFiles::errorText(err)); }

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // "a.xmp" gives ".", "/a.xmp" gives "/" and "/p/a.xmp" gives "/p"; without the middle case the
    // root would come out empty.
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// A hidden new file beside the sidecar, with the permissions a new file gets here. Its
// name leaves the sidecar's out where the whole would be too long for the file system.
int createTemporary(const QString& path, QString& temp) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // Measured in UTF-8 bytes, as file systems commonly limit names. A name of 200 bytes gives at
    // most 1 + 200 + 11 + 7 = 219, as a 32-bit number has up to seven digits in base 36.
    const QString stem = folderOf(path) + QStringLiteral("/.") + (name.toUtf8().size() > 200 ? QString() : name) +
                         QStringLiteral(".quillmoor-");
    for (int tries = 0; tries < 16; ++tries) {
        temp = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(temp.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // A name already taken, even by a link, fails with EEXIST through O_EXCL and gets another
        // try; other errors go to the caller in errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the new file the old one's permissions and owner; false when that is not allowed.
bool takeOver(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    // Skipped when the owner and group already match, so the common case needs no right to change
    // them.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // Comes after fchown, which may clear the set-user-ID and set-group-ID bits; the mask keeps
    // those and drops the file type.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool writable(const QString& path, const struct stat& st) {
    // The permission bits bind everyone but root; root honours a file made read-only too.
    if (::geteuid() == 0) return (st.st_mode & 0222) != 0;
    // Renaming over a file needs rights to the folder, not to the file, so without this question a
    // read-only sidecar would be replaced. AT_EACCESS asks for the effective user.
    return ::faccessat(AT_FDCWD, path.toUtf8().constData(), W_OK, AT_EACCESS) == 0;
}

bool unchangedSince(const QString& path, const struct stat& was) {
    struct stat now {};
    if (::lstat(path.toUtf8().constData(), &now) != 0 || !S_ISREG(now.st_mode)) return false;
    // A file renamed into place shows in the inode, one rewritten in place in its size or
    // modification time.
    return now.st_dev == was.st_dev && now.st_ino == was.st_ino && now.st_size == was.st_size &&
           now.st_mtim.tv_sec == was.st_mtim.tv_sec && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec;
}
}  // namespace

std::optional<Contents> read(const QString& path, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return std::nullopt;
    };
    const QByteArray p = path.toUtf8();
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // O_NOATIME is allowed to the file's owner or a privileged process; others get EPERM and open
    // it again without the flag.
    int fd = ::open(p.constData(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(p.constData(), flags);
    if (fd < 0) {
        if (errno == ELOOP) return fail(leftAlone(QStringLiteral("it is a link to another file")));
        return fail(QStringLiteral("could not be read (%1)").arg(SafeFiles::errorText(errno)));
    }
    Contents c;
    // Taken from the open descriptor, so it describes the file being read even if the path changes
    // hands. It is also taken before the first byte, so that a write during the reading shows up
    // later in replace().
    int err = ::fstat(fd, &c.status) == 0 ? 0 : errno;
    QString refusal;
    if (err == 0 && !S_ISREG(c.status.st_mode)) refusal = QStringLiteral("it is not a regular file");
    else if (err == 0 && c.status.st_size > maxSidecar) refusal = QStringLiteral("it is too large for a sidecar");
    while (err == 0 && refusal.isEmpty()) {
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) c.bytes.append(buffer, n);
        else if (n == 0) break;
        else if (errno != EINTR) err = errno;
        // Checked again because the file may grow while it is read; at most one buffer beyond the
        // limit is held.
        if (c.bytes.size() > maxSidecar) refusal = QStringLiteral("it is too large for a sidecar");
    }
    ::close(fd);
    if (!refusal.isEmpty()) return fail(leftAlone(refusal));
    if (err != 0) return fail(QStringLiteral("could not be read (%1)").arg(SafeFiles::errorText(err)));
    return c;
}

QString replace(const QString& path, const QByteArray& bytes, const struct stat& wasRead) {
    if (wasRead.st_nlink > 1) return leftAlone(QStringLiteral("it has other names (hard links) that would no longer share it"));
    if (!writable(path, wasRead)) return leftAlone(QStringLiteral("it is read-only"));
    QString temp;
    const int fd = createTemporary(path, temp);
    if (fd < 0) return notWritten(errno);
    const QByteArray t = temp.toUtf8();
    // Done while the file is still empty, so a refusal comes before any of the new bytes are
    // written.
    if (!takeOver(fd, wasRead)) {
        ::close(fd);
        ::unlink(t.constData());
        return leftAlone(QStringLiteral("it belongs to another user or group"));
    }
    // The descriptor is handed over here: neither outcome closes it again below.
    if (const int err = SafeFiles::fillAndClose(fd, bytes)) {
        ::unlink(t.constData());
        return notWritten(err);
    }
    // Another program may have saved its own version meanwhile: that one stays.
    if (!unchangedSince(path, wasRead)) {
        ::unlink(t.constData());
        return leftAlone(QStringLiteral("another program changed it meanwhile"));
    }
    if (::rename(t.constData(), path.toUtf8().constData()) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int err = errno;
        ::unlink(t.constData());
        return notWritten(err);
    }
    SafeFiles::syncFolder(folderOf(path));
    return QString();
}

QString create(const QString& path, const QByteArray& bytes) {
    QString temp;
    const int fd = createTemporary(path, temp);
    if (fd < 0) return notWritten(errno);
    const QByteArray t = temp.toUtf8();
    int err = SafeFiles::fillAndClose(fd, bytes);
    // Both steps report 0 for success, so a failed fill skips the renaming and shares its cleanup.
    // The file keeps the permissions it was created with, as there is no older one to copy from.
    if (err == 0) err = SafeFiles::renameNoReplace(temp, path);
    if (err != 0) {
        ::unlink(t.constData());
        return notWritten(err);
    }
    SafeFiles::syncFolder(folderOf(path));
    return QString();
}

}  // namespace SidecarFile
