#pragma once
#include "import/FileHasher.h"
#include <QString>
#include <cstddef>
#include <memory>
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
    class Reader;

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
        Chunk(Reader* owner, std::unique_ptr<AlignedBuffer> buffer, std::size_t size);
        void giveBack();
        Reader* owner_ = nullptr;
        std::unique_ptr<AlignedBuffer> buffer_;
        std::size_t size_ = 0;
    };

    // `files`: the file index and path of every file to read, in the order they are copied.
    CardReadAhead(std::vector<std::pair<int, QString>> files, std::shared_ptr<ImportFiles> io, std::size_t chunkSize,
                  std::size_t bound);
    // Tells the reader to stop and does not wait for it: a read that hangs on a failing card
    // holds up neither the end of the import nor the program's. The reader closes what it has
    // open once its reads return, and keeps alive by itself all it still uses (`io` too).
    // Every Chunk must be gone.
    ~CardReadAhead();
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
    std::shared_ptr<Reader> reader_;
};
