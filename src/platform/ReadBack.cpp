#include "platform/ReadBack.h"
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <cerrno>
#include <memory>

namespace ReadBack {
namespace {
constexpr std::size_t kAlign = 4096;
constexpr std::size_t kChunk = 4 << 20;

struct FreeDeleter {
    void operator()(void* p) const { ::free(p); }
};
}  // namespace

void dropCachedPages(int fd) {
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

Result sha256FromDrive(const QString& path) {
    Result result;
    const QByteArray p = path.toUtf8();
    // Flush and drop through an ordinary descriptor first: pages written through the
    // cache must reach the drive before a direct read can see them.
    int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    dropCachedPages(fd);
    int direct = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    if (direct >= 0) {
        ::close(fd);
        fd = direct;
    }
    void* raw = nullptr;
    if (::posix_memalign(&raw, kAlign, kChunk) != 0) {
        ::close(fd);
        result.error = ENOMEM;
        return result;
    }
    std::unique_ptr<void, FreeDeleter> buffer(raw);
    Sha256 hash;
    std::int64_t offset = 0;
    bool directMode = direct >= 0;
    for (;;) {
        ssize_t n = ::pread(fd, buffer.get(), kChunk, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EINVAL && directMode) {
            // The file system took O_DIRECT at open but refuses the read: read normally.
            const int plain = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
            if (plain < 0) {
                result.error = errno;
                break;
            }
            ::close(fd);
            fd = plain;
            directMode = false;
            continue;
        }
        if (n < 0) {
            result.error = errno;
            break;
        }
        if (n == 0) break;
        hash.update(buffer.get(), std::size_t(n));
        offset += n;
    }
    ::close(fd);
    if (result.error == 0) {
        result.digest = hash.finish();
        result.size = offset;
    }
    return result;
}
}  // namespace ReadBack
