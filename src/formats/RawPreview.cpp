/*
 * Finds the JPEG embedded in a CR2 or CR3 and gives its byte range, copying it only on request.
 * locate chooses cr2Range or cr3Range by extension. The CR2 side reads TIFF directories and keeps
 * the largest candidate, while the CR3 side rests on walk, which steps through boxes and hands
 * each to a callback. A range is checked against the file size or its enclosing box before it is
 * returned, so copyOut and outside callers can use it directly.
 */
#include "formats/RawPreview.h"

#include "formats/FileNames.h"

#include <algorithm>
#include <limits>

namespace RawPreview {
namespace {

// RAW files shorter than this hold no metadata worth reading.
constexpr int64_t minFileSize = 65;

bool startsJPEG(const Bytes& b, int64_t at) { return b.u8(at) == 0xFF && b.u8(at + 1) == 0xD8; }

std::string boxType(const Bytes& b, int64_t at) {
    std::string type(4, '?');
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = b.u8(at + i);
        if (c >= 0x80) return "????";
        type[size_t(i)] = char(c);
    }
    return type;
}

std::optional<Box> firstChild(const Bytes& b, int64_t lower, int64_t upper, const char* type) {
    std::optional<Box> found;
    walk(b, lower, upper, [&](const Box& box) {
        if (box.type == type) found = box;
        // Returning false once a match is held ends the walk, so later boxes of the same type are
        // not looked at.
        return !found;
    });
    return found;
}

std::optional<Box> firstChild(const Bytes& b, const std::optional<Box>& parent, const char* type) {
    // A missing parent gives a missing child, which lets track1JPEG nest several lookups and test
    // only the last result.
    if (!parent) return std::nullopt;
    return firstChild(b, parent->payload, parent->end, type);
}

// First FF D8 at from <= k with k + 1 < end, read in blocks rather than byte by byte.
std::optional<int64_t> findSOI(const ByteSource& source, int64_t from, int64_t end) {
    char buf[4096];
    // Blocks overlap by one byte so that a pair across a boundary is seen. The first two start at
    // 0 and 4095, so an FF at 4095 with its D8 at 4096 is found in the second.
    for (int64_t at = from; at + 1 < end; at += int64_t(sizeof buf) - 1) {
        const int64_t n = std::min<int64_t>(sizeof buf, end - at);
        if (!source.read(at, buf, n)) return std::nullopt;
        for (int64_t i = 0; i + 1 < n; ++i)
            if (uint8_t(buf[i]) == 0xFF && uint8_t(buf[i + 1]) == 0xD8) return at + i;
    }
    return std::nullopt;
}

std::optional<Found> copyOut(const ByteSource& source, const std::optional<Range>& range) {
    if (!range) return std::nullopt;
    auto data = source.copy(range->begin, range->end);
    if (!data) return std::nullopt;
    return Found{std::move(*data), range->label};
}

}  // namespace

void walk(const Bytes& b, int64_t lower, int64_t upper, const std::function<bool(const Box&)>& visit) {
    // A range that claims more than the source holds is cut to it, so the box checks below need
    // only compare with upper.
    upper = std::min(upper, b.size());
    int64_t p = lower;
    while (p >= 0 && p <= upper - 8) {
        uint64_t size = b.u32(p);
        int64_t header = 8;
        // A size of 1 means that the real size is a 64-bit number after the type, which makes the
        // header 16 bytes long. Values above the int64_t maximum are refused before the cast below
        // could turn them negative.
        if (size == 1) {
            if (p > upper - 16) return;
            size = b.u64(p + 8);
            if (size < 16 || size > uint64_t(std::numeric_limits<int64_t>::max())) return;
            header = 16;
        } else if (size == 0) {
            // A size of 0 means that the box runs to the end of the range.
            size = uint64_t(upper - p);
            if (size < 8) return;
        } else if (size < 8) {
            return;
        }
        int64_t end = 0;
        // A box that overflows or passes upper ends the walk and is not shortened to fit. Accepted
        // sizes are at least 8, so p always moves forward.
        if (!addChecked(p, int64_t(size), end) || end > upper) return;
        if (!visit(Box{boxType(b, p + 4), p + header, end})) return;
        p = end;
    }
}

std::vector<Box> children(const Bytes& b, int64_t lower, int64_t upper) {
    std::vector<Box> boxes;
    walk(b, lower, upper, [&](const Box& box) {
        boxes.push_back(box);
        // The box is stored before the test, so the walk stops with exactly maxChildren boxes when
        // there are more.
        return boxes.size() < maxChildren;
    });
    return boxes;
}

std::optional<Range> cr2Range(const ByteSource& source) {
    const int64_t fileSize = source.size();
    if (fileSize < 17) return std::nullopt;
    Bytes b{&source, true};
    b.little = b.u8(0) == 0x49 && b.u8(1) == 0x49;
    if (b.u16(2) != 42) return std::nullopt;

    std::optional<Range> best;
    auto consider = [&](int64_t offset, int64_t length) {
        int64_t end = 0;
        // The overflow check comes before the comparison with fileSize, so end is a real sum by
        // then. Zero offsets or lengths, left by tags that were absent, are dropped here.
        if (offset <= 0 || length < 3 || !addChecked(offset, length, end) || end > fileSize) return;
        if (!startsJPEG(b, offset)) return;
        // Only a strictly longer JPEG replaces the best so far; of two with equal length the
        // earlier stays.
        if (best && best->end - best->begin >= length) return;
        best = Range{offset, end, QStringLiteral("CR2 IFD0 JPEG")};
    };

    int64_t offset = b.u32(4);
    // A zero link ends the chain, and the limit of two directories also ends one that links back
    // to itself.
    for (int visited = 0; offset != 0 && offset <= fileSize - 2 && visited < 2; ++visited) {
        const int64_t n = b.u16(offset);
        int64_t stripOffset = 0, stripLength = 0, jpegOffset = 0, jpegLength = 0;
        for (int64_t e = 0; e < n; ++e) {
            const int64_t p = offset + 2 + 12 * e;
            if (p > fileSize - 12) break;
            const uint16_t tag = b.u16(p), type = b.u16(p + 2);
            const uint32_t count = b.u32(p + 4);
            // A single SHORT sits in the first 2 bytes of the value field; anything else is taken
            // as 32 bits.
            const int64_t value = (type == 3 && count == 1) ? b.u16(p + 8) : b.u32(p + 8);
            switch (tag) {
            // With more than one strip the field holds the offset of an array, not of image data,
            // so only a count of 1 is used.
            case 273: if (count == 1) stripOffset = value; break;
            case 279: if (count == 1) stripLength = value; break;
            case 513: jpegOffset = value; break;
            case 514: jpegLength = value; break;
            default: break;
            }
        }
        consider(stripOffset, stripLength);
        consider(jpegOffset, jpegLength);
        // The link to the next directory follows the last entry: with 10 entries it lies at offset
        // + 122. When it does not fit the file, the search ends with the best found so far.
        const int64_t link = offset + 2 + 12 * n;
        if (!b.has(link, 4)) break;
        offset = b.u32(link);
    }
    return best;
}

std::optional<QByteArray> cr2(const ByteSource& source) {
    auto found = copyOut(source, cr2Range(source));
    if (!found) return std::nullopt;
    return std::move(found->data);
}

std::optional<Range> findPRVW(const Bytes& b, int64_t lower, int64_t upper) {
    // The box need not start at lower, so 65 starting positions are tried, each with room for 4
    // size bytes and 4 type bytes.
    const int64_t last = std::min(lower + 64, upper - 8);
    if (last < lower) return std::nullopt;
    for (int64_t q = lower; q <= last; ++q) {
        if (!b.matches(q + 4, "PRVW", 4)) continue;
        int64_t end = 0;
        // A size that overflows falls back to upper, and one that is merely too large is cut to it
        // on the next line.
        if (!addChecked(q, int64_t(b.u32(q)), end)) end = upper;
        end = std::min(end, upper);
        // The search starts after the 8-byte header and skips the fields ahead of the JPEG. The
        // range then runs to the end of the box, not to the JPEG's own end marker.
        const auto soi = findSOI(*b.data, q + 8, end);
        if (!soi) return std::nullopt;
        return Range{*soi, end, QStringLiteral("CR3 PRVW preview")};
    }
    return std::nullopt;
}

std::optional<Range> track1JPEG(const Bytes& b, int64_t lower, int64_t upper) {
    // Only the first trak is considered; if it holds no usable JPEG, later tracks are not tried.
    const auto trak = firstChild(b, lower, upper, "trak");
    const auto stbl = firstChild(b, firstChild(b, firstChild(b, trak, "mdia"), "minf"), "stbl");
    if (!stbl) return std::nullopt;

    int64_t size = 0;
    if (const auto stsz = firstChild(b, stbl, "stsz")) {
        const int64_t len = stsz->end - stsz->payload;
        // After 4 version and flag bytes, stsz gives one size for all samples. If that is 0, sizes
        // are listed per sample, and the first follows the sample count at payload + 12.
        if (len >= 12) size = b.u32(stsz->payload + 4);
        if (size == 0 && len >= 16) size = b.u32(stsz->payload + 12);
    }
    int64_t offset = 0;
    const auto co64 = firstChild(b, stbl, "co64");
    // co64 holds 64-bit offsets and stco 32-bit ones. The first offset follows 4 version and flag
    // bytes and a 4-byte count, so the payload needs 16 or 12 bytes.
    if (co64 && co64->end - co64->payload >= 16) {
        const uint64_t wide = b.u64(co64->payload + 8);
        if (wide > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
        offset = int64_t(wide);
    } else {
        const auto stco = firstChild(b, stbl, "stco");
        if (!stco || stco->end - stco->payload < 12) return std::nullopt;
        offset = b.u32(stco->payload + 8);
    }
    int64_t end = 0;
    // Chunk offsets count from the start of the file, so the end is checked against the whole
    // source and not against the movie box.
    if (size <= 2 || offset == 0 || !addChecked(offset, size, end) || end > b.size()) return std::nullopt;
    if (!startsJPEG(b, offset)) return std::nullopt;
    return Range{offset, end, QStringLiteral("CR3 full-size JPEG")};
}

std::optional<Range> cr3Range(const ByteSource& source) {
    const Bytes b{&source, false};
    std::optional<Box> moov;
    std::optional<Range> prvw;
    walk(b, 0, b.size(), [&](const Box& box) {
        if (box.type == "moov") moov = box;
        // The first uuid box that yields a preview is kept, and its 16 identifier bytes are
        // skipped. The full-size JPEG is tried only after the walk, so the order of the boxes in
        // the file does not affect which one is preferred.
        if (box.type == "uuid" && !prvw && box.end - box.payload > 16)
            prvw = findPRVW(b, box.payload + 16, box.end);
        return true;
    });
    if (moov) {
        if (auto full = track1JPEG(b, moov->payload, moov->end)) return full;
    }
    return prvw;
}

std::optional<Found> cr3(const ByteSource& source) { return copyOut(source, cr3Range(source)); }

std::optional<Range> locate(const ByteSource& source, const QString& path) {
    // Short sources are turned away before the extension is looked at. Extensions other than cr2
    // and cr3, dng among them, give nothing.
    if (source.size() < minFileSize) return std::nullopt;
    const QString ext = FileNames::extension(FileNames::lastComponent(path)).toLower();
    if (ext == u"cr3") return cr3Range(source);
    if (ext == u"cr2") return cr2Range(source);
    return std::nullopt;
}

std::optional<Found> embeddedJPEG(const QString& path) {
    const auto source = FileSource::open(path);
    if (!source) return std::nullopt;
    return copyOut(*source, locate(*source, path));
}

}  // namespace RawPreview
