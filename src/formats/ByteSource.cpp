/*
 * Bounds-checked reads from a buffer, a range of another source, or a file. A file read of at most
 * one block is served through block(), which loads missing blocks with preadFully(); a longer one
 * calls preadFully() directly. The cache, its clock and bytesRead_ change inside const methods
 * without a lock, while g_totalRead is atomic because all file sources add to it.
 */
#include "formats/ByteSource.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<int64_t> g_totalRead{0};

// Compares len with the room left instead of adding offset + len, which could overflow. With size
// 100, offset 90 and len 20, 20 <= 10 fails; an empty range at offset 100 passes.
bool inBounds(int64_t offset, int64_t len, int64_t size) {
    return offset >= 0 && len >= 0 && offset <= size && len <= size - offset;
}
}  // namespace

std::optional<QByteArray> ByteSource::copy(int64_t from, int64_t to, int64_t limit) const {
    // All checks come before the allocation, so a false length in a damaged file costs no memory.
    if (from < 0 || to < from || to - from > limit || !inBounds(from, to - from, size())) return std::nullopt;
    QByteArray out(qsizetype(to - from), Qt::Uninitialized);
    if (!read(from, out.data(), to - from)) return std::nullopt;
    return out;
}

bool MemorySource::read(int64_t offset, void* dst, int64_t len) const {
    if (!inBounds(offset, len, size())) return false;
    if (len > 0) std::memcpy(dst, data_.constData() + offset, size_t(len));
    return true;
}

// Checked against the slice's own size, since the whole source would accept a read running past
// end_.
bool Slice::read(int64_t offset, void* dst, int64_t len) const {
    return inBounds(offset, len, size()) && whole_.read(begin_ + offset, dst, len);
}

std::unique_ptr<FileSource> FileSource::open(const QString& path) {
    const QByteArray native = path.toLocal8Bit();
    // O_NOATIME leaves a card's files exactly as they were; it is refused for files of other users.
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    // From here the object owns fd, and its destructor closes it.
    return std::unique_ptr<FileSource>(new FileSource(fd, int64_t(st.st_size)));
}

void FileSource::readingThrough() const { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL); }

FileSource::~FileSource() { ::close(fd_); }

// pread may return fewer bytes than asked, so this loops until len is used up. On failure dst may
// already be partly filled.
bool FileSource::preadFully(int64_t offset, void* dst, int64_t len) const {
    auto* out = static_cast<char*>(dst);
    while (len > 0) {
        const ssize_t got = ::pread(fd_, out, size_t(len), off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // an error, or the file shrank under us
        out += got;
        offset += got;
        len -= got;
        bytesRead_ += got;
        g_totalRead.fetch_add(got, std::memory_order_relaxed);
    }
    return true;
}

// Returns the cached block, or loads it over the least recently used slot; unused slots have used
// 0 and go first. The pointer holds only until the next call, which may refill that slot.
const char* FileSource::block(int64_t index) const {
    Block* victim = &blocks_[0];
    for (Block& b : blocks_) {
        if (b.index == index) {
            b.used = ++clock_;
            return b.data.constData();
        }
        if (b.used < victim->used) victim = &b;
    }
    const int64_t start = index * blockSize;
    // The last block may be short: in a 40000-byte file, block 2 starts at 32768 and holds 7232
    // bytes.
    const int64_t len = std::min(blockSize, size_ - start);
    // Cleared before the read, so a failed load can't leave the old index on overwritten data.
    victim->index = -1;
    victim->data.resize(qsizetype(len));
    if (len <= 0 || !preadFully(start, victim->data.data(), len)) return nullptr;
    victim->index = index;
    victim->used = ++clock_;
    return victim->data.constData();
}

bool FileSource::read(int64_t offset, void* dst, int64_t len) const {
    if (!inBounds(offset, len, size_)) return false;
    // Large ranges (the preview itself) go straight into the caller's buffer.
    if (len > blockSize) return preadFully(offset, dst, len);
    auto* out = static_cast<char*>(dst);
    while (len > 0) {
        const int64_t index = offset / blockSize;
        const char* b = block(index);
        if (!b) return false;
        const int64_t within = offset - index * blockSize;
        // A range may straddle two blocks: 10 bytes at offset 16380 take 4 from block 0 and 6 from
        // block 1.
        const int64_t n = std::min(len, blockSize - within);
        std::memcpy(out, b + within, size_t(n));
        out += n;
        offset += n;
        len -= n;
    }
    return true;
}

int64_t ByteSourceStats::totalRead() { return g_totalRead.load(std::memory_order_relaxed); }
void ByteSourceStats::reset() { g_totalRead.store(0, std::memory_order_relaxed); }
