#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// Random access to the bytes of a file or of a buffer. The RAW readers walk containers through
// this, so a file is read in the few ranges a walk touches (with pread, never mapped: a card pulled
// mid-read gives a failed read, not a crash), and a test or fuzz target can hand in memory instead.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t size() const = 0;
    // Fills dst with the len bytes at offset; false when any of them lies outside or cannot be read.
    virtual bool read(int64_t offset, void* dst, int64_t len) const = 0;

    // A copy of from..<to, or nothing when the range is out of bounds, reversed or above `limit`.
    std::optional<QByteArray> copy(int64_t from, int64_t to, int64_t limit = maxCopy) const;

    // The largest range ever copied out (an embedded JPEG). A camera's full-size JPEG is a few
    // tens of MB at most; a longer claim is a damaged or hostile file, not a preview.
    static constexpr int64_t maxCopy = int64_t(64) << 20;
};

// The bytes of a buffer held in memory.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(QByteArray data) : data_(std::move(data)) {}
    int64_t size() const override { return data_.size(); }
    bool read(int64_t offset, void* dst, int64_t len) const override;

private:
    QByteArray data_;
};

// A byte range of another source, seen from its own offset 0 (a TIFF block inside a JPEG or
// a maker's container). The range must lie within `whole`, which must outlive the slice.
class Slice final : public ByteSource {
public:
    Slice(const ByteSource& whole, int64_t begin, int64_t end) : whole_(whole), begin_(begin), end_(end) {}
    int64_t size() const override { return end_ - begin_; }
    bool read(int64_t offset, void* dst, int64_t len) const override;

private:
    const ByteSource& whole_;
    int64_t begin_, end_;
};

// A file read with pread through a small cache of aligned blocks, so the many small reads of a
// directory walk cost a handful of system calls. The kernel is told the reads jump, so it
// fetches what is asked and no read-ahead around it. One object belongs to one thread at a time.
class FileSource final : public ByteSource {
public:
    // Null when the file cannot be opened or is not a regular file.
    static std::unique_ptr<FileSource> open(const QString& path);
    // The reader goes on to read the file from start to end (a decode): read-ahead helps again.
    void readingThrough() const;
    ~FileSource() override;
    int64_t size() const override { return size_; }
    bool read(int64_t offset, void* dst, int64_t len) const override;
    // Bytes fetched from the file so far (for measuring what a reader touches).
    int64_t bytesRead() const { return bytesRead_; }

private:
    FileSource(int fd, int64_t size) : fd_(fd), size_(size) {}
    bool preadFully(int64_t offset, void* dst, int64_t len) const;
    const char* block(int64_t index) const;

    static constexpr int64_t blockSize = 16 * 1024;
    static constexpr int blockCount = 16;
    struct Block {
        int64_t index = -1;
        uint64_t used = 0;
        QByteArray data;
    };
    int fd_;
    int64_t size_;
    mutable Block blocks_[blockCount];
    mutable uint64_t clock_ = 0;
    mutable int64_t bytesRead_ = 0;
};

// Process-wide count of bytes the file sources have read; the benchmark reports it per thumbnail.
namespace ByteSourceStats {
int64_t totalRead();
void reset();
}  // namespace ByteSourceStats
