/*
 * Puts the system's file calls behind virtual functions that return 0 or an errno value and hand
 * results back through reference parameters. readAt repeats an interrupted call itself, whereas
 * write passes EINTR and short counts on for writeAll to handle. readBack has no return code: it
 * goes through FileHasher, which throws.
 */
#include "import/ImportFiles.h"
#include "platform/SafeFiles.h"
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

const std::shared_ptr<ImportFiles>& ImportFiles::real() {
    static const std::shared_ptr<ImportFiles> files = std::make_shared<ImportFiles>();
    return files;
}

int ImportFiles::openCard(const QString& path, int& fd) {
    fd = SafeFiles::openUntouched(AT_FDCWD, path.toUtf8().constData(), O_RDONLY);
    return fd >= 0 ? 0 : errno;
}

int ImportFiles::readAt(int fd, void* buffer, std::size_t size, std::int64_t offset, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, size, offset);
        if (n >= 0) {
            got = std::size_t(n);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

int ImportFiles::createCopy(const QString& path, int& fd) {
    // O_EXCL makes a name already taken fail with EEXIST, so an existing file is never truncated
    // or written into.
    fd = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    return fd >= 0 ? 0 : errno;
}

int ImportFiles::write(int fd, const void* data, std::size_t size, std::size_t& written) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) return errno;
    written = std::size_t(n);
    return 0;
}

int ImportFiles::sync(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }
// Not repeated on EINTR: Linux has released the descriptor by then, and a second close could hit
// one another thread just opened.
int ImportFiles::close(int fd) { return ::close(fd) == 0 ? 0 : errno; }
int ImportFiles::remove(const QString& path) { return ::unlink(path.toUtf8().constData()) == 0 ? 0 : errno; }
int ImportFiles::rename(const QString& from, const QString& to) { return SafeFiles::renameNoReplace(from, to); }

FileHasher::Hash ImportFiles::readBack(const QString& path, const AlignedBuffer& buffer) {
    return FileHasher::sha256AndSize(path, buffer);
}
