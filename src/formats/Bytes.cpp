/*
 * Builds integers of either byte order from single bytes, giving 0 when they lie out of bounds or
 * can't be read.
 */
#include "formats/Bytes.h"

#include <cstring>

uint64_t Bytes::number(int64_t p, int w) const {
    unsigned char b[8];
    if (!has(p, w) || !data->read(p, b, w)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < w; ++i) {
        // Takes the most significant byte first: little-endian 34 12 is read as k = 1, 0, giving
        // 0x1234.
        const int k = little ? w - 1 - i : i;
        v = (v << 8) | b[k];
    }
    return v;
}

uint64_t Bytes::u64(int64_t p) const {
    if (!has(p, 8)) return 0;
    const uint64_t first = u32(p), second = u32(p + 4);
    return little ? (second << 32) | first : (first << 32) | second;
}

bool Bytes::matches(int64_t p, const char* text, int n) const {
    char b[16];
    if (n > int(sizeof b) || !has(p, n) || !data->read(p, b, n)) return false;
    return std::memcmp(b, text, size_t(n)) == 0;
}
