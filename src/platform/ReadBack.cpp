#include "platform/ReadBack.h"
#include "platform/SafeFiles.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <future>
#include <memory>
#include <system_error>

namespace ReadBack {
namespace {
constexpr std::size_t alignment = 4096;
constexpr std::size_t chunkSize = 4 << 20;

struct FreeDeleter {
    void operator()(void* p) const { ::free(p); }
};

bool sameFile(int a, int b) {
    struct stat x {}, y {};
    return ::fstat(a, &x) == 0 && ::fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
}  // namespace

void dropCachedPages(int fd) {
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

static int openForReading(const QByteArray& path, int extra) {
    return SafeFiles::openUntouched(AT_FDCWD, path.constData(), O_RDONLY | extra);
}

Result sha256FromDrive(const QString& path) {
    void* raw = nullptr;
    if (::posix_memalign(&raw, alignment, chunkSize) != 0) {
        Result result;
        result.error = ENOMEM;
        return result;
    }
    std::unique_ptr<void, FreeDeleter> buffer(raw);
    return sha256FromDrive(path, buffer.get(), chunkSize);
}

Result sha256FromDrive(const QString& path, void* buffer, std::size_t capacity) {
    Result result;
    const QByteArray p = path.toUtf8();
    // Flush and drop through an ordinary descriptor first: pages written through the
    // cache must reach the drive before a direct read can see them.
    int fd = openForReading(p, 0);
    if (fd < 0) {
        result.error = errno;
        result.atOpen = true;
        return result;
    }
    dropCachedPages(fd);
    const bool aligned = reinterpret_cast<std::uintptr_t>(buffer) % alignment == 0 && capacity % alignment == 0;
    int direct = aligned ? openForReading(p, O_DIRECT) : -1;
    if (direct >= 0) {
        ::close(fd);
        fd = direct;
    }
    Sha256 hash;
    // The buffer's halves take turns: the drive reads into one while the other is hashed, so
    // neither waits for the other.
    const std::size_t half = capacity / 2;
    const bool split = half >= alignment && half % alignment == 0;
    char* const halves[2] = {static_cast<char*>(buffer), static_cast<char*>(buffer) + (split ? half : 0)};
    const std::size_t piece = split ? half : capacity;
    std::future<void> hashing;  // of the piece read before
    const auto hashPiece = [&](const char* data, std::size_t size) {
        if (hashing.valid()) hashing.get();
        if (split) {
            try {
                hashing = std::async(std::launch::async, [&hash, data, size] { hash.update(data, size); });
                return;
            } catch (const std::system_error&) {  // no thread for it: hash here
            }
        }
        hash.update(data, size);
    };
    int turn = 0;
    std::int64_t offset = 0;
    bool directMode = direct >= 0;
    for (;;) {
        ssize_t n = ::pread(fd, halves[turn], piece, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EINVAL && directMode) {
            // The file system took O_DIRECT at open but refuses the read: read normally.
            const int plain = openForReading(p, 0);
            if (plain < 0) {
                result.error = errno;
                break;
            }
            if (!sameFile(plain, fd)) {  // another file is at the path now: its bytes are not this one's
                ::close(plain);
                result.error = ESTALE;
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
        hashPiece(halves[turn], std::size_t(n));
        offset += n;
        turn = 1 - turn;
    }
    if (hashing.valid()) hashing.get();
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        result.device = st.st_dev;
        result.inode = st.st_ino;
    }
    ::close(fd);
    const std::optional<Sha256::Digest> digest = hash.finish();
    if (result.error == 0 && !digest) result.error = EIO;  // no true digest: as unreadable, never zeros
    if (result.error == 0) {
        result.digest = *digest;
        result.size = offset;
    }
    return result;
}
}  // namespace ReadBack
