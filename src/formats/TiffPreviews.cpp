#include "formats/TiffPreviews.h"

#include "formats/Bytes.h"
#include "formats/RawExif.h"

#include <algorithm>
#include <vector>

namespace TiffPreviews {
namespace {

// Bounds for a damaged or hostile file: directories visited, entries per directory, and
// the SubIFD offsets taken from one entry.
constexpr int maxDirectories = 32;
constexpr int64_t maxEntries = 999;
constexpr int64_t maxSubIFDs = 16;

// The numbers a header may carry at offset 2: TIFF, Olympus ORF ("RO" and "RS") and Panasonic RW2.
constexpr uint16_t tiffMagic = 42, orfMagic = 0x4F52, orfMagicS = 0x5352, rw2Magic = 0x55;

int64_t valueSize(uint16_t type) {
    static constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(sizes) ? sizes[type] : 8;
}

// Where a directory comes from decides which private tags it may hold.
enum class Kind {
    ifd0,             // the header's first directory: orientation, a RW2's JpgFromRaw
    plain,            // its chain, SubIFDs and Exif directory
    nikonNote,        // a Nikon maker note's own directory, which names the PreviewIFD
    olympusNote,      // an Olympus maker note's directory, which names its camera settings
    olympusSettings,  // those settings, which hold the preview's start and length
};

// A directory to read: where it lies and the position its offsets count from (a maker note
// may count from its own start).
struct Directory {
    int64_t position;
    int64_t base;
    bool little;
    Kind kind = Kind::plain;
};

struct Walk {
    const ByteSource& source;
    bool rw2 = false;
    std::vector<Directory> pending;
    std::vector<int64_t> visited;
    Scan found;

    void consider(int64_t begin, int64_t length) {
        int64_t end = 0;
        if (begin <= 0 || length < 3 || !addChecked(begin, length, end) || end > source.size()) return;
        const Bytes b{&source, false};
        if (b.u16(begin) != 0xFFD8) return;
        const auto size = RawExif::jpegSize(source, begin, end);
        if (!size || size->isEmpty()) return;
        const int64_t pixels = int64_t(size->width()) * size->height();
        const auto& best = found.largest;
        if (!best || pixels > int64_t(best->size.width()) * best->size.height())
            found.largest = Candidate{begin, end, *size};
    }

    // The TIFF block of a Nikon maker note ("Nikon\0", a version, two zero bytes, a header).
    void nikonNote(const Bytes& b, int64_t at, int64_t count) {
        if (count < 18 || !b.matches(at, "Nikon\0", 6)) return;
        const int64_t base = at + 10;
        Bytes inner{&source, b.u8(base) == 0x49};
        if (inner.u16(base + 2) != 42) return;
        pending.push_back({base + inner.u32(base + 4), base, inner.little, Kind::nikonNote});
    }

    // An Olympus maker note: the newer ones ("OLYMPUS\0" or "OM SYSTEM\0\0\0", then a byte
    // order and a version) count offsets from their own start, the older ("OLYMP\0") from the
    // file's header.
    void olympusNote(const Bytes& b, int64_t at, int64_t count, const Directory& d) {
        if (count >= 16 && b.matches(at, "OLYMPUS\0", 8))
            pending.push_back({at + 12, at, b.u8(at + 8) == 0x49, Kind::olympusNote});
        else if (count >= 20 && b.matches(at, "OM SYSTEM\0\0\0", 12))
            pending.push_back({at + 16, at, b.u8(at + 12) == 0x49, Kind::olympusNote});
        else if (count >= 12 && b.matches(at, "OLYMP\0", 6))
            pending.push_back({at + 8, d.base, d.little, Kind::olympusNote});
    }

    void read(const Directory& d) {
        const Bytes b{&source, d.little};
        const int64_t n = b.u16(d.position);
        if (n < 1 || n > maxEntries) return;
        int64_t subfileType = 0, compression = 0, strip = 0, stripLength = 0, jpeg = 0, jpegLength = 0;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t p = d.position + 2 + 12 * i;
            if (!b.has(p, 12)) break;
            const uint16_t tag = b.u16(p), type = b.u16(p + 2);
            const int64_t count = b.u32(p + 4);
            const int64_t v = count * valueSize(type) <= 4 ? p + 8 : d.base + int64_t(b.u32(p + 8));
            const int64_t number = type == 3 ? b.u16(v) : b.u32(v);
            if (d.kind == Kind::olympusSettings) {  // numbers of its own, ImageLength's among them
                if (tag == 0x0101) jpeg = d.base + number;
                if (tag == 0x0102) jpegLength = number;
                continue;
            }
            switch (tag) {
            case 0x002E:  // JpgFromRaw, in the first directory of a RW2
                if (rw2 && d.kind == Kind::ifd0) consider(v, count);
                break;
            case 254: subfileType = number; break;
            case 259: compression = number; break;
            case 273: if (count == 1) strip = d.base + number; break;
            case 274:
                if (d.kind == Kind::ifd0 && number >= 1 && number <= 8) found.orientation = int(number);
                break;
            case 279: if (count == 1) stripLength = number; break;
            case 513: jpeg = d.base + number; break;
            case 514: jpegLength = number; break;
            case 330:  // SubIFDs: the full-size image and further previews
                for (int64_t k = 0; k < std::min(count, maxSubIFDs); ++k)
                    pending.push_back({d.base + b.u32(v + 4 * k), d.base, d.little});
                break;
            case 34665: pending.push_back({d.base + number, d.base, d.little}); break;
            case 37500:
                nikonNote(b, v, count);
                olympusNote(b, v, count, d);
                break;
            case 50740:  // DNGPrivateData: a DNG keeps the original maker note here
                if (count > 20 && b.matches(v, "Adobe\0MakN", 10)) nikonNote(b, v + 20, count - 20);
                break;
            case 0x0011:  // PreviewIFD, a tag of the Nikon maker note's directory only
                if (d.kind == Kind::nikonNote) pending.push_back({d.base + number, d.base, d.little});
                break;
            case 0x0088:  // PreviewImageStart and its length, in an older Olympus maker note
                if (d.kind == Kind::olympusNote) jpeg = d.base + number;
                break;
            case 0x0089:
                if (d.kind == Kind::olympusNote) jpegLength = number;
                break;
            case 0x2020:  // CameraSettings: an IFD by offset, or stored in place as bytes
                if (d.kind == Kind::olympusNote)
                    pending.push_back({type == 7 ? v : d.base + number, d.base, d.little, Kind::olympusSettings});
                break;
            default: break;
            }
        }
        consider(jpeg, jpegLength);
        // A strip of JPEG data is a preview only in a reduced-resolution image: the
        // full-size image of a DNG may be lossless JPEG, which is sensor data.
        if ((compression == 6 || compression == 7) && (subfileType & 1)) consider(strip, stripLength);
        const int64_t next = b.u32(d.position + 2 + 12 * n);
        const Kind chained = d.kind == Kind::ifd0 ? Kind::plain : d.kind;
        if (next != 0) pending.push_back({d.base + next, d.base, d.little, chained});
    }
};

}  // namespace

std::optional<Scan> scan(const ByteSource& source) {
    const Bytes header{&source, false};
    const bool little = header.u8(0) == 0x49;
    const Bytes b{&source, little};
    const uint16_t magic = b.u16(2);
    if (source.size() < 8 || (magic != tiffMagic && magic != orfMagic && magic != orfMagicS && magic != rw2Magic))
        return std::nullopt;
    Walk walk{source, magic == rw2Magic, {{int64_t(b.u32(4)), 0, little, Kind::ifd0}}, {}, {}};
    while (!walk.pending.empty() && int(walk.visited.size()) < maxDirectories) {
        const Directory d = walk.pending.front();
        walk.pending.erase(walk.pending.begin());
        if (d.position <= 0 || !b.has(d.position, 2) ||
            std::find(walk.visited.begin(), walk.visited.end(), d.position) != walk.visited.end())
            continue;
        walk.visited.push_back(d.position);
        walk.read(d);
    }
    return walk.found;
}

std::optional<Candidate> largest(const ByteSource& source) {
    const auto found = scan(source);
    return found ? found->largest : std::nullopt;
}

}  // namespace TiffPreviews
