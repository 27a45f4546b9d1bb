#pragma once
#include "import/FileHasher.h"
#include <QString>
#include <sys/stat.h>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class ImportFiles;

// Reads an import's card files ahead of it, in plan order, on a thread of its own, so that the
// card keeps reading while the copies of the file before are flushed and read back. It holds at
// most `bound` bytes of chunks at a time (a file larger than that streams through it) and reads
// with `ImportFiles::openCard` and `readAt` into its own buffers.
//
// Its bytes stand for a file's first attempt only, and only while the file is still the one it
// read: a retry, or a file changed since, reads the card again. Anything that goes wrong while
// reading ahead just ends the read-ahead of that file; the attempt reads the rest itself and
// meets the problem there.
class CardReadAhead {
public:
    // A chunk of a card file, handed back to the read-ahead when it goes. Empty: no chunk.
    class Chunk {
    public:
        Chunk() = default;
        Chunk(Chunk&&) = default;
        Chunk& operator=(Chunk&&);
        ~Chunk();
        explicit operator bool() const { return buffer_ != nullptr; }
        const void* data() const { return buffer_->data(); }
        std::size_t size() const { return size_; }

    private:
        friend class CardReadAhead;
        Chunk(CardReadAhead* owner, std::unique_ptr<AlignedBuffer> buffer, std::size_t size);
        void giveBack();
        CardReadAhead* owner_ = nullptr;
        std::unique_ptr<AlignedBuffer> buffer_;
        std::size_t size_ = 0;
    };

    // `files`: the file index and path of every file to read, in the order they are copied.
    CardReadAhead(std::vector<std::pair<int, QString>> files, ImportFiles& io, std::size_t chunkSize, std::size_t bound);
    ~CardReadAhead();  // stops reading and waits for the thread; every Chunk must be gone
    CardReadAhead(const CardReadAhead&) = delete;
    CardReadAhead& operator=(const CardReadAhead&) = delete;

    // Whether what is read ahead of `file` may stand for reading `card`, the attempt's own
    // descriptor of it: the reader opened the same file, and its size and times are unchanged.
    // Drops what was read of the files before it. Waits until the reader got to the file.
    bool begin(int file, int card);
    // The next chunk of `file`, in order from its first byte; empty once the read-ahead has
    // nothing more (the end of the file, a read that failed): the rest comes from the card.
    Chunk next(int file);
    // Drops the rest of `file`'s read-ahead; the reader goes on with the files after it.
    void finish(int file);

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

    void read();
    Opened open(std::size_t n, bool wait);
    void close(Opened& o);
    std::optional<Opened> readFile(Opened o, std::size_t following);
    std::future<Read> startRead(int fd, int file, std::int64_t offset, bool wait);
    void settle(std::future<Read>& read);
    std::unique_ptr<AlignedBuffer> freeBuffer(int file, bool wait);
    void push(Entry entry);
    void dropThrough(int file);
    void giveBack(std::unique_ptr<AlignedBuffer> buffer);

    const std::vector<std::pair<int, QString>> files_;
    ImportFiles& io_;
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
    std::thread thread_;
};
