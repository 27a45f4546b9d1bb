#pragma once
#include "import/FileHasher.h"
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

// The file primitives the import engine stands on, each returning 0 or an errno value.
// `real()` calls the system; tests derive from it to make a chosen call fail or fall
// short, which is how the engine is shown to handle each failure. Calls may come from
// several threads at once (copies are read back side by side, the card is read ahead), and
// from a card reader that outlives its import (CardReadAhead): it is held by shared pointer.
class ImportFiles {
public:
    virtual ~ImportFiles() = default;
    static const std::shared_ptr<ImportFiles>& real();

    // Opens a card file for reading, leaving its access time alone where allowed.
    virtual int openCard(const QString& path, int& fd);
    // Reads up to `size` bytes at `offset`, repeating interrupted reads; `got` 0 at the end.
    virtual int readAt(int fd, void* buffer, std::size_t size, std::int64_t offset, std::size_t& got);
    // Creates a file for writing that must not exist yet.
    virtual int createCopy(const QString& path, int& fd);
    // One write, which may write less than `size`.
    virtual int write(int fd, const void* data, std::size_t size, std::size_t& written);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int remove(const QString& path);
    // Gives `from` the name `to` only when nothing is there yet (SafeFiles).
    virtual int rename(const QString& from, const QString& to);
    // SHA-256 and length of a file as the drive holds it. Throws ImportFailure::read.
    virtual FileHasher::Hash readBack(const QString& path, const AlignedBuffer& buffer);
};
