/*
 * Renames, writes, syncs and opens files through plain system calls, and hands failures back as
 * errno values that errorText can put into words. The short form of renameNoReplace only supplies
 * the real system calls; the form that takes its steps holds the whole order of fallbacks. No
 * state is kept between calls.
 */
#include "platform/SafeFiles.h"
#include <QByteArray>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace SafeFiles {
namespace {
// These errors mean that the file system or kernel doesn't offer the operation, so the next method
// is worth a try. Others, such as ENOSPC, end the rename at once.
bool refusedByFileSystem(int err) {
    return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM;
}
}  // namespace

int renameNoReplace(const QString& from, const QString& to) {
    static const RenameSteps system{
        [](const char* a, const char* b) { return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE) == 0 ? 0 : errno; },
        [](const char* a, const char* b) { return ::link(a, b) == 0 ? 0 : errno; }};
    return renameNoReplace(from, to, system);
}

int renameNoReplace(const QString& from, const QString& to, const RenameSteps& steps) {
    const QByteArray a = from.toUtf8(), b = to.toUtf8();
    int err = steps.exclusiveRename(a.constData(), b.constData());
    if (err == 0) return 0;
    if (!refusedByFileSystem(err)) return err;
    err = steps.hardLink(a.constData(), b.constData());
    if (err == 0) {
        if (::unlink(a.constData()) != 0) {
            // Saved first, as the second unlink may overwrite errno.
            err = errno;
            ::unlink(b.constData());  // keep the file under one name only
            return err;
        }
        return 0;
    }
    if (err == EEXIST) return EEXIST;
    if (!refusedByFileSystem(err)) return err;
    struct stat st;
    // lstat doesn't follow links, so a dangling symbolic link also counts as a taken name.
    if (::lstat(b.constData(), &st) == 0) return EEXIST;
    if (::rename(a.constData(), b.constData()) != 0) return errno;
    return 0;
}

int fillAndClose(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    int err = 0;
    while (done < bytes.size() && err == 0) {
        // A write may be short: if 4 of 10 bytes went out, the next call starts at offset 4 with 6
        // left.
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n > 0) done += n;
        else if (n < 0 && errno != EINTR) err = errno;
        else if (n == 0) err = EIO;
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    // The descriptor is closed even after an error, but the earlier error is the one returned.
    if (::close(fd) != 0 && err == 0) err = errno;
    return err;
}

int syncFolder(const QString& folder) {
    const int fd = ::open(folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Some file systems refuse fsync on a folder; that is not a failure of the copy.
    int rc = ::fsync(fd) == 0 ? 0 : errno;
    if (rc == EINVAL || rc == EBADF) rc = 0;
    ::close(fd);
    return rc;
}

int openUntouched(int dirfd, const char* path, int flags) {
    const int fd = ::openat(dirfd, path, flags | O_NOATIME | O_CLOEXEC);
    // Linux answers O_NOATIME with EPERM for a file of another owner; other errors would come
    // again without the flag.
    if (fd >= 0 || errno != EPERM) return fd;
    return ::openat(dirfd, path, flags | O_CLOEXEC);
}

QString errorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }
}  // namespace SafeFiles
