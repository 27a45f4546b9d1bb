#pragma once
#include "formats/Bytes.h"
#include <cstdint>
#include <optional>

namespace Tiff {

// The header of a TIFF, or of a RAW format that keeps TIFF's layout under another number at
// offset 2 (Olympus ORF, Panasonic RW2).
struct Header {
    bool little = true;
    bool rw2 = false;  // a Panasonic RW2, whose first directory holds its own tags
    int64_t firstDirectory = 0;
    // Nothing when the bytes do not begin with such a header.
    static std::optional<Header> read(const ByteSource& source);
};

// One 12-byte entry of a TIFF directory.
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    int64_t count = 0;
    int64_t size = 0;   // bytes of its value: count times the size of one value of its type
    int64_t value = 0;  // where the value lies: in the entry itself when it fits 4 bytes, else at base + its offset

    // The entry at p of a directory whose offsets count from base.
    static Entry at(const Bytes& b, int64_t p, int64_t base);
    // The bytes of one value of a TIFF type; 8 for a type this reader does not know.
    static int64_t valueSize(uint16_t type);
};

}  // namespace Tiff
