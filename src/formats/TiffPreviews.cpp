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

int64_t valueSize(uint16_t type) {
    static constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(sizes) ? sizes[type] : 8;
}

// A directory to read: where it lies and the position its offsets count from (a Nikon
// maker note holds a TIFF block of its own).
struct Directory {
    int64_t position;
    int64_t base;
    bool little;
    bool nikonNote = false;  // the maker note's own directory, which names the PreviewIFD
};

struct Walk {
    const ByteSource& source;
    std::vector<Directory> pending;
    std::vector<int64_t> visited;
    std::optional<Candidate> best;

    void consider(int64_t begin, int64_t length) {
        int64_t end = 0;
        if (begin <= 0 || length < 3 || !addChecked(begin, length, end) || end > source.size()) return;
        const Bytes b{&source, false};
        if (b.u16(begin) != 0xFFD8) return;
        const auto size = RawExif::jpegSize(source, begin, end);
        if (!size || size->isEmpty()) return;
        const int64_t pixels = int64_t(size->width()) * size->height();
        if (!best || pixels > int64_t(best->size.width()) * best->size.height()) best = Candidate{begin, end, *size};
    }

    // The TIFF block of a Nikon maker note ("Nikon\0", a version, two zero bytes, a header).
    void nikonNote(const Bytes& b, int64_t at, int64_t count) {
        if (count < 18 || !b.matches(at, "Nikon\0", 6)) return;
        const int64_t base = at + 10;
        Bytes inner{&source, b.u8(base) == 0x49};
        if (inner.u16(base + 2) != 42) return;
        pending.push_back({base + inner.u32(base + 4), base, inner.little, true});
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
            switch (tag) {
            case 254: subfileType = number; break;
            case 259: compression = number; break;
            case 273: if (count == 1) strip = d.base + number; break;
            case 279: if (count == 1) stripLength = number; break;
            case 513: jpeg = d.base + number; break;
            case 514: jpegLength = number; break;
            case 330:  // SubIFDs: the full-size image and further previews
                for (int64_t k = 0; k < std::min(count, maxSubIFDs); ++k)
                    pending.push_back({d.base + b.u32(v + 4 * k), d.base, d.little});
                break;
            case 34665: pending.push_back({d.base + number, d.base, d.little}); break;
            case 37500: nikonNote(b, v, count); break;
            case 50740:  // DNGPrivateData: a DNG keeps the original maker note here
                if (count > 20 && b.matches(v, "Adobe\0MakN", 10)) nikonNote(b, v + 20, count - 20);
                break;
            case 0x0011:  // PreviewIFD, a tag of the Nikon maker note's directory only
                if (d.nikonNote) pending.push_back({d.base + number, d.base, d.little});
                break;
            default: break;
            }
        }
        consider(jpeg, jpegLength);
        // A strip of JPEG data is a preview only in a reduced-resolution image: the
        // full-size image of a DNG may be lossless JPEG, which is sensor data.
        if ((compression == 6 || compression == 7) && (subfileType & 1)) consider(strip, stripLength);
        const int64_t next = b.u32(d.position + 2 + 12 * n);
        if (next != 0) pending.push_back({d.base + next, d.base, d.little, d.nikonNote});
    }
};

}  // namespace

std::optional<Candidate> largest(const ByteSource& source) {
    const Bytes header{&source, false};
    const bool little = header.u8(0) == 0x49;
    const Bytes b{&source, little};
    if (source.size() < 8 || b.u16(2) != 42) return std::nullopt;
    Walk walk{source, {{int64_t(b.u32(4)), 0, little}}, {}, {}};
    while (!walk.pending.empty() && int(walk.visited.size()) < maxDirectories) {
        const Directory d = walk.pending.front();
        walk.pending.erase(walk.pending.begin());
        if (d.position <= 0 || !b.has(d.position, 2) ||
            std::find(walk.visited.begin(), walk.visited.end(), d.position) != walk.visited.end())
            continue;
        walk.visited.push_back(d.position);
        walk.read(d);
    }
    return walk.best;
}

}  // namespace TiffPreviews
