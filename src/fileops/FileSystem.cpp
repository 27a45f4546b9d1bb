/*
 * Turns system calls into returned error values, taking errno straight after the call that failed.
 * Interrupted reads and writes are repeated here, so callers see only real errors. The class holds
 * no state, which lets one shared object serve every caller; an open descriptor belongs to the
 * caller until it passes it to close.
 */
#include "fileops/FileSystem.h"
#include "platform/ReadBack.h"
#include "platform/SafeFiles.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileSystem& FileSystem::real() {
    static FileSystem system;
    return system;
}

int FileSystem::rename(const QString& from, const QString& to) {
    return SafeFiles::renameNoReplace(from, to);
}

int FileSystem::remove(const QString& path) {
    return ::unlink(path.toUtf8().constData()) == 0 ? 0 : errno;
}

int FileSystem::info(const QString& path, struct stat& st) {
    return ::lstat(path.toUtf8().constData(), &st) == 0 ? 0 : errno;
}

int FileSystem::openRead(const QString& path, int& fd) {
    fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

int FileSystem::status(int fd, struct stat& st) { return ::fstat(fd, &st) == 0 ? 0 : errno; }

int FileSystem::createNew(const QString& path, int& fd) {
    // O_EXCL makes an existing name, even a dangling link, fail with EEXIST, which writeCopy
    // answers by trying another name.
    fd = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                0600);
    return fd >= 0 ? 0 : errno;
}

int FileSystem::read(int fd, void* buffer, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) {
            got = std::size_t(n);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

int FileSystem::write(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    // A write may take only part of the data: if 1 MiB of 4 is accepted, the loop goes on with the
    // remaining 3.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // No progress and no errno to report; without this the loop could spin forever.
        if (n == 0) return EIO;
        p += n;
        size -= std::size_t(n);
    }
    return 0;
}

int FileSystem::keepAttributes(int fd, const struct stat& source) {
    // The mask drops the file type bits: 0100644 becomes 0644. Call this after the last write,
    // since writing would set a new modification time.
    if (::fchmod(fd, source.st_mode & 07777) != 0) return errno;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

int FileSystem::sync(int fd) { return ::fdatasync(fd) == 0 ? 0 : errno; }

// Not repeated on EINTR: Linux has already released the descriptor, and another thread may have
// been given the same number.
int FileSystem::close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int FileSystem::hashFromDrive(const QString& path, Sha256::Digest& digest) {
    const ReadBack::Result r = ReadBack::sha256FromDrive(path);
    if (r.ok()) digest = r.digest;
    return r.error;
}

int FileSystem::syncFolder(const QString& folder) { return SafeFiles::syncFolder(folder); }
