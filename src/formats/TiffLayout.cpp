/*
 * Reads a TIFF header and single directory entries, working out for each entry where its value
 * lies so that callers need not tell inline values from distant ones.
 */
#include "formats/TiffLayout.h"

#include <iterator>

namespace {
// The numbers a header may carry at offset 2: TIFF, Olympus ORF ("RO" and "RS") and Panasonic RW2.
constexpr uint16_t tiffMagic = 42, orfMagic = 0x4F52, orfMagicS = 0x5352, rw2Magic = 0x55;
}  // namespace

std::optional<Tiff::Header> Tiff::Header::read(const ByteSource& source) {
    const Bytes header{&source, false};
    const bool little = header.u8(0) == 0x49;
    const Bytes b{&source, little};
    const uint16_t magic = b.u16(2);
    if (source.size() < 8 || (magic != tiffMagic && magic != orfMagic && magic != orfMagicS && magic != rw2Magic))
        return std::nullopt;
    return Header{little, magic == rw2Magic, int64_t(b.u32(4))};
}

int64_t Tiff::Entry::valueSize(uint16_t type) {
    static constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(sizes) ? sizes[type] : 8;
}

Tiff::Entry Tiff::Entry::at(const Bytes& b, int64_t p, int64_t base) {
    Entry e;
    e.tag = b.u16(p);
    e.type = b.u16(p + 2);
    e.count = b.u32(p + 4);
    e.size = e.count * valueSize(e.type);
    // Three SHORTs take 6 bytes, so the field holds an offset; two take 4 and lie in the entry at
    // p + 8. The position is not checked against the source here.
    e.value = e.size <= 4 ? p + 8 : base + int64_t(b.u32(p + 8));
    return e;
}
