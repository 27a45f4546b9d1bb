#include "import/CardReadAhead.h"
#include "import/ImportFiles.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {
// The same file, unchanged since it was opened: a change of its bytes moves its change time,
// which nothing can set back.
bool sameFile(const struct stat& a, const struct stat& b) {
    const auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && same(a.st_mtim, b.st_mtim) &&
           same(a.st_ctim, b.st_ctim);
}
}  // namespace

// What the reader's thread and the import share. The thread holds it as long as it runs, so
// the thread may outlive the CardReadAhead: it then touches only this.
class CardReadAhead::Reader {
public:
    Reader(std::vector<std::pair<int, QString>> files, std::shared_ptr<ImportFiles> io, std::size_t chunkSize,
           std::size_t bound)
        : files_(std::move(files)), io_(std::move(io)), chunkSize_(chunkSize),
          maxBuffers_(std::max<std::size_t>(1, bound / chunkSize)) {}

    void read();
    void stop();
    void cannotRun();
    bool begin(int file, int card);
    Chunk next(int file);
    void finish(int file);
    void giveBack(std::unique_ptr<AlignedBuffer> buffer);

private:
    struct Entry {
        enum Kind { opened, data, end };
        Entry(Kind kind, int file) : kind(kind), file(file) {}
        Kind kind;
        int file;
        bool ok = false;       // opened: the file could be opened and its status read
        struct stat status {}; // opened
        std::unique_ptr<AlignedBuffer> buffer;  // data
        std::size_t size = 0;                   // data
    };

    struct Read {
        std::unique_ptr<AlignedBuffer> buffer;
        std::size_t size = 0;
        int error = 0;
    };

    // A file the reader opened, with the read of its first chunk under way where a buffer was free.
    struct Opened {
        explicit Opened(int file) : file(file) {}
        int file;
        bool tried = false;  // opening it was tried
        bool ok = false;     // it could be opened and its status read
        int fd = -1;
        struct stat status {};
        std::future<Read> first;
    };

    Opened open(std::size_t n, bool wait);
    void close(Opened& o);
    std::optional<Opened> readFile(Opened o, std::size_t following);
    std::future<Read> startRead(int fd, int file, std::int64_t offset, bool wait);
    void settle(std::future<Read>& read);
    std::unique_ptr<AlignedBuffer> freeBuffer(int file, bool wait);
    void push(Entry entry);
    void dropThrough(int file);
    bool stopping();

    const std::vector<std::pair<int, QString>> files_;
    const std::shared_ptr<ImportFiles> io_;
    const std::size_t chunkSize_;
    const std::size_t maxBuffers_;

    std::mutex lock_;  // guards everything below
    std::condition_variable changed_;
    std::deque<Entry> queue_;
    std::vector<std::unique_ptr<AlignedBuffer>> spare_;
    std::size_t buffers_ = 0;  // allocated: queued, handed out or spare
    int unwantedThrough_ = -1;  // files up to this index are done with
    bool readerDone_ = false;
    bool stopping_ = false;
};

CardReadAhead::Chunk::Chunk(Reader* owner, std::unique_ptr<AlignedBuffer> buffer, std::size_t size)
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

CardReadAhead::CardReadAhead(std::vector<std::pair<int, QString>> files, std::shared_ptr<ImportFiles> io,
                             std::size_t chunkSize, std::size_t bound)
    : reader_(std::make_shared<Reader>(std::move(files), std::move(io), chunkSize, bound)) {
    try {
        std::thread([reader = reader_] { reader->read(); }).detach();
    } catch (const std::system_error&) {  // no thread to spare: the copies read the card themselves
        reader_->cannotRun();
    }
}

CardReadAhead::~CardReadAhead() { reader_->stop(); }

bool CardReadAhead::begin(int file, int card) { return reader_->begin(file, card); }
CardReadAhead::Chunk CardReadAhead::next(int file) { return reader_->next(file); }
void CardReadAhead::finish(int file) { reader_->finish(file); }

// The chunks read ahead are freed now, not when a read that hangs returns.
void CardReadAhead::Reader::stop() {
    std::vector<std::unique_ptr<AlignedBuffer>> freed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        for (Entry& e : queue_)
            if (e.buffer) freed.push_back(std::move(e.buffer));
        queue_.clear();
        std::move(spare_.begin(), spare_.end(), std::back_inserter(freed));
        spare_.clear();
    }
    changed_.notify_all();
}

void CardReadAhead::Reader::cannotRun() {
    std::lock_guard<std::mutex> guard(lock_);
    readerDone_ = true;
}

bool CardReadAhead::Reader::stopping() {
    std::lock_guard<std::mutex> guard(lock_);
    return stopping_;
}

void CardReadAhead::Reader::read() {
    std::optional<Opened> ahead;  // the next file, opened while the last chunk of one was read
    for (std::size_t n = 0; n < files_.size(); ++n) {
        const int file = files_[n].first;
        bool wanted = true;
        {
            // Files without bytes take no buffer: bound how many files are queued too.
            std::unique_lock<std::mutex> l(lock_);
            changed_.wait(l, [&] { return stopping_ || queue_.size() < 2 * maxBuffers_ + 2; });
            if (stopping_) break;
            wanted = file > unwantedThrough_;
        }
        Opened o = ahead && ahead->file == file ? std::move(*ahead) : Opened(file);
        ahead.reset();
        if (!wanted) {
            close(o);
            continue;
        }
        if (o.fd < 0 && !o.tried) o = open(n, true);
        ahead = readFile(std::move(o), n + 1);
    }
    if (ahead) close(*ahead);
    {
        std::lock_guard<std::mutex> guard(lock_);
        readerDone_ = true;
    }
    changed_.notify_all();
}

// Opens the n-th file and starts reading its first chunk (unless no buffer is free and not `wait`).
CardReadAhead::Reader::Opened CardReadAhead::Reader::open(std::size_t n, bool wait) {
    Opened o(files_[n].first);
    o.tried = true;
    o.ok = io_->openCard(files_[n].second, o.fd) == 0 && ::fstat(o.fd, &o.status) == 0;
    if (!o.ok) return o;
    ::posix_fadvise(o.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (o.status.st_size > 0) o.first = startRead(o.fd, o.file, 0, wait);
    return o;
}

void CardReadAhead::Reader::close(Opened& o) {
    settle(o.first);
    if (o.fd >= 0) io_->close(o.fd);
    o.fd = -1;
}

// Reads the file to the size it had when opened, two chunks under way at a time: a card reader
// has its next request queued, so the card never waits for the program between two chunks, not
// even between two files. Returns the next file when it was opened for that. A file that grew
// since is read on by the copy, which also meets its end.
std::optional<CardReadAhead::Reader::Opened> CardReadAhead::Reader::readFile(Opened o, std::size_t following) {
    Entry opened(Entry::opened, o.file);
    opened.ok = o.ok;
    opened.status = o.status;
    push(std::move(opened));
    const std::int64_t size = o.status.st_size;
    if (!o.ok || size == 0) {
        if (o.ok) push(Entry(Entry::end, o.file));
        close(o);
        return std::nullopt;
    }
    std::optional<Opened> next;
    std::int64_t offset = 0;
    std::future<Read> current = o.first.valid() ? std::move(o.first) : startRead(o.fd, o.file, 0, true);
    while (current.valid()) {
        std::future<Read> more;
        if (offset + std::int64_t(chunkSize_) < size)
            more = startRead(o.fd, o.file, offset + std::int64_t(chunkSize_), false);
        else if (!next && following < files_.size() && !stopping())
            next = open(following, false);
        Read r = current.get();
        if (r.error != 0 || r.size == 0) {
            giveBack(std::move(r.buffer));
            settle(more);
            push(Entry(Entry::end, o.file));
            break;
        }
        // The card's pages are not needed again: keep them out of the cache.
        ::posix_fadvise(o.fd, offset, std::int64_t(r.size), POSIX_FADV_DONTNEED);
        offset += std::int64_t(r.size);
        const bool whole = r.size == chunkSize_;
        Entry data(Entry::data, o.file);
        data.buffer = std::move(r.buffer);
        data.size = r.size;
        push(std::move(data));
        if (offset >= size) {
            settle(more);
            push(Entry(Entry::end, o.file));
            break;
        }
        if (whole && more.valid()) {
            current = std::move(more);
            continue;
        }
        // A short read, or no buffer was free: the next chunk is asked for afresh.
        settle(more);
        current = startRead(o.fd, o.file, offset, true);
    }
    close(o);
    return next;
}

std::future<CardReadAhead::Reader::Read> CardReadAhead::Reader::startRead(int fd, int file, std::int64_t offset, bool wait) {
    auto buffer = freeBuffer(file, wait);
    if (!buffer) return {};
    try {
        return std::async(std::launch::async, [this, fd, offset, buffer = std::move(buffer)]() mutable {
            Read r;
            r.error = io_->readAt(fd, buffer->data(), chunkSize_, offset, r.size);
            r.buffer = std::move(buffer);
            return r;
        });
    } catch (const std::system_error&) {  // no thread for it: the buffer went with the work
        std::lock_guard<std::mutex> guard(lock_);
        --buffers_;
        return {};
    }
}

// Waits for a read that is not wanted and takes its buffer back.
void CardReadAhead::Reader::settle(std::future<Read>& read) {
    if (read.valid()) giveBack(read.get().buffer);
}

// A buffer to read the next chunk of `file` into, once the bound allows (or at once, unless
// `wait`); none when the import is done with the file or the read-ahead stops.
std::unique_ptr<AlignedBuffer> CardReadAhead::Reader::freeBuffer(int file, bool wait) {
    std::unique_lock<std::mutex> l(lock_);
    const auto ready = [&] {
        return stopping_ || file <= unwantedThrough_ || !spare_.empty() || buffers_ < maxBuffers_;
    };
    if (wait) changed_.wait(l, ready);
    if (!ready() || stopping_ || file <= unwantedThrough_) return nullptr;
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

void CardReadAhead::Reader::push(Entry entry) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) return;  // its buffer is freed with it
        if (entry.file <= unwantedThrough_) {
            if (entry.buffer) spare_.push_back(std::move(entry.buffer));
            return;
        }
        queue_.push_back(std::move(entry));
    }
    changed_.notify_all();
}

void CardReadAhead::Reader::giveBack(std::unique_ptr<AlignedBuffer> buffer) {
    if (!buffer) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!stopping_) spare_.push_back(std::move(buffer));
    }
    changed_.notify_all();
}

// Called with the lock held.
void CardReadAhead::Reader::dropThrough(int file) {
    unwantedThrough_ = std::max(unwantedThrough_, file);
    while (!queue_.empty() && queue_.front().file <= file) {
        if (queue_.front().buffer) spare_.push_back(std::move(queue_.front().buffer));
        queue_.pop_front();
    }
}

bool CardReadAhead::Reader::begin(int file, int card) {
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

CardReadAhead::Chunk CardReadAhead::Reader::next(int file) {
    std::unique_lock<std::mutex> l(lock_);
    changed_.wait(l, [&] { return !queue_.empty() || readerDone_; });
    if (queue_.empty() || queue_.front().file != file) return {};
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    if (entry.kind != Entry::data) return {};
    return Chunk(this, std::move(entry.buffer), entry.size);
}

void CardReadAhead::Reader::finish(int file) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        dropThrough(file);
    }
    changed_.notify_all();
}
