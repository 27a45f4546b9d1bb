#include "import/CardReadAhead.h"
#include "import/ImportFiles.h"
#include <fcntl.h>
#include <algorithm>

namespace {
// The same file, unchanged since it was opened: a change of its bytes moves its change time,
// which nothing can set back.
bool sameFile(const struct stat& a, const struct stat& b) {
    const auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && same(a.st_mtim, b.st_mtim) &&
           same(a.st_ctim, b.st_ctim);
}
}  // namespace

CardReadAhead::Chunk::Chunk(CardReadAhead* owner, std::unique_ptr<AlignedBuffer> buffer, std::size_t size)
    : owner_(owner), buffer_(std::move(buffer)), size_(size) {}

CardReadAhead::Chunk& CardReadAhead::Chunk::operator=(Chunk&& other) {
    if (this != &other) {
        giveBack();
        owner_ = other.owner_;
        buffer_ = std::move(other.buffer_);
        size_ = other.size_;
    }
    return *this;
}

CardReadAhead::Chunk::~Chunk() { giveBack(); }

void CardReadAhead::Chunk::giveBack() {
    if (buffer_ && owner_) owner_->giveBack(std::move(buffer_));
    buffer_.reset();
}

CardReadAhead::CardReadAhead(std::vector<std::pair<int, QString>> files, ImportFiles& io, std::size_t chunkSize,
                             std::size_t bound)
    : files_(std::move(files)), io_(io), chunkSize_(chunkSize), maxBuffers_(std::max<std::size_t>(1, bound / chunkSize)) {
    thread_ = std::thread([this] { read(); });
}

CardReadAhead::~CardReadAhead() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CardReadAhead::read() {
    for (const auto& [file, path] : files_) {
        {
            // Files without bytes take no buffer: bound how many files are queued too.
            std::unique_lock<std::mutex> l(lock_);
            changed_.wait(l, [&] { return stopping_ || queue_.size() < 2 * maxBuffers_ + 2; });
            if (stopping_) break;
            if (file <= unwantedThrough_) continue;
        }
        readFile(file, path);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        readerDone_ = true;
    }
    changed_.notify_all();
}

void CardReadAhead::readFile(int file, const QString& path) {
    Entry opened(Entry::opened, file);
    int fd = -1;
    opened.ok = io_.openCard(path, fd) == 0 && ::fstat(fd, &opened.status) == 0;
    const bool ok = opened.ok;
    push(std::move(opened));
    if (!ok) {
        if (fd >= 0) io_.close(fd);
        return;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::int64_t offset = 0;
    while (auto buffer = freeBuffer(file)) {
        std::size_t n = 0;
        if (io_.readAt(fd, buffer->data(), chunkSize_, offset, n) != 0 || n == 0) {
            giveBack(std::move(buffer));
            push(Entry(Entry::end, file));
            break;
        }
        // The card's pages are not needed again: keep them out of the cache.
        ::posix_fadvise(fd, offset, std::int64_t(n), POSIX_FADV_DONTNEED);
        offset += std::int64_t(n);
        Entry data(Entry::data, file);
        data.buffer = std::move(buffer);
        data.size = n;
        push(std::move(data));
    }
    io_.close(fd);
}

// A buffer to read the next chunk of `file` into, once the bound allows; none when the import
// is done with the file or the read-ahead stops.
std::unique_ptr<AlignedBuffer> CardReadAhead::freeBuffer(int file) {
    std::unique_lock<std::mutex> l(lock_);
    changed_.wait(l, [&] {
        return stopping_ || file <= unwantedThrough_ || !spare_.empty() || buffers_ < maxBuffers_;
    });
    if (stopping_ || file <= unwantedThrough_) return nullptr;
    if (!spare_.empty()) {
        auto buffer = std::move(spare_.back());
        spare_.pop_back();
        return buffer;
    }
    ++buffers_;
    l.unlock();
    try {
        return std::make_unique<AlignedBuffer>(chunkSize_);
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> guard(lock_);
        --buffers_;
        return nullptr;
    }
}

void CardReadAhead::push(Entry entry) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (entry.file <= unwantedThrough_) {
            if (entry.buffer) spare_.push_back(std::move(entry.buffer));
            return;
        }
        queue_.push_back(std::move(entry));
    }
    changed_.notify_all();
}

void CardReadAhead::giveBack(std::unique_ptr<AlignedBuffer> buffer) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        spare_.push_back(std::move(buffer));
    }
    changed_.notify_all();
}

// Called with the lock held.
void CardReadAhead::dropThrough(int file) {
    unwantedThrough_ = std::max(unwantedThrough_, file);
    while (!queue_.empty() && queue_.front().file <= file) {
        if (queue_.front().buffer) spare_.push_back(std::move(queue_.front().buffer));
        queue_.pop_front();
    }
}

bool CardReadAhead::begin(int file, int card) {
    std::unique_lock<std::mutex> l(lock_);
    dropThrough(file - 1);
    changed_.notify_all();
    changed_.wait(l, [&] { return !queue_.empty() || readerDone_; });
    const bool usable = !queue_.empty() && queue_.front().file == file && queue_.front().kind == Entry::opened &&
                        queue_.front().ok;
    struct stat now {};
    if (usable && ::fstat(card, &now) == 0 && sameFile(queue_.front().status, now)) {
        queue_.pop_front();
        return true;
    }
    dropThrough(file);
    l.unlock();
    changed_.notify_all();
    return false;
}

CardReadAhead::Chunk CardReadAhead::next(int file) {
    std::unique_lock<std::mutex> l(lock_);
    changed_.wait(l, [&] { return !queue_.empty() || readerDone_; });
    if (queue_.empty() || queue_.front().file != file) return {};
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    if (entry.kind != Entry::data) return {};
    return Chunk(this, std::move(entry.buffer), entry.size);
}

void CardReadAhead::finish(int file) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        dropThrough(file);
    }
    changed_.notify_all();
}
