#pragma once
#include "formats/ByteSource.h"
#include <cstdint>

// Numbers of either byte order read from a ByteSource. A number that does not lie wholly inside
// the bytes reads as 0, so a walk over a damaged file sees zeros and stops, never a fault.
struct Bytes {
    const ByteSource* data = nullptr;
    bool little = true;

    int64_t size() const { return data ? data->size() : 0; }
    // True when the w bytes at p lie wholly inside the bytes (checked without overflow).
    bool has(int64_t p, int64_t w) const { return p >= 0 && w >= 0 && p <= size() && w <= size() - p; }

    uint8_t u8(int64_t p) const { return uint8_t(number(p, 1)); }
    uint16_t u16(int64_t p) const { return uint16_t(number(p, 2)); }
    uint32_t u32(int64_t p) const { return uint32_t(number(p, 4)); }
    uint64_t u64(int64_t p) const;
    // True when the bytes at p equal the n bytes of `text`.
    bool matches(int64_t p, const char* text, int n) const;

private:
    uint64_t number(int64_t p, int w) const;
};

// Sums and products of values from a file, refused (nothing) when they leave the signed 64-bit range.
inline bool addChecked(int64_t a, int64_t b, int64_t& out) { return !__builtin_add_overflow(a, b, &out); }
