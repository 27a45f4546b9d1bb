#pragma once
#include "import/ImportFailure.h"
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/types.h>

class ImportFiles;

// A buffer aligned for direct reads (16 KiB), released when it goes.
class AlignedBuffer {
public:
    explicit AlignedBuffer(std::size_t capacity);
    void* data() const { return data_.get(); }
    std::size_t capacity() const { return capacity_; }

private:
    struct Free {
        void operator()(void* p) const;
    };
    std::unique_ptr<void, Free> data_;
    std::size_t capacity_;
};

namespace FileHasher {
struct Hash {
    QString sha256;  // 64 lower-case hex digits
    std::int64_t size = 0;
    // The file that was read, which may no longer be at the path.
    dev_t device = 0;
    ino_t inode = 0;
};
// SHA-256 and length of a file as the drive holds it (not the page cache), through the
// caller's buffer. Throws ImportFailure::read.
Hash sha256AndSize(const QString& path, const AlignedBuffer& buffer);
}  // namespace FileHasher

// Writes the whole buffer to an open descriptor, continuing short and interrupted
// writes. `place` names the drive in messages. Throws ImportFailure::write (a file too
// large for the drive's file system: ImportFailure::refused).
void writeAll(int fd, const void* data, std::int64_t count, const QString& place);
// The same through the import's file primitives.
void writeAll(int fd, const void* data, std::int64_t count, const QString& place, ImportFiles& files);
