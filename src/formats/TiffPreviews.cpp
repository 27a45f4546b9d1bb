#include "formats/TiffPreviews.h"

#include "formats/Bytes.h"
#include "formats/PreviewCandidates.h"
#include "formats/TiffLayout.h"

#include <algorithm>
#include <vector>

namespace TiffPreviews {
namespace {

// Bounds for a damaged or hostile file: directories visited, directory offsets taken from
// the entries (every one counts, read or not), entries per directory, and the SubIFD offsets
// taken from one entry.
constexpr int maxDirectories = 32;
constexpr size_t maxPending = 256;
constexpr int64_t maxEntries = 999;
constexpr int64_t maxSubIFDs = 16;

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
    std::vector<Directory> pending = {};  // in the order named; read from the front
    size_t next = 0;
    std::vector<int64_t> visited = {};
    PreviewCandidates candidates{source};
    Scan found = {};

    void name(const Directory& d) {
        if (pending.size() < maxPending) pending.push_back(d);
    }

    void consider(int64_t begin, int64_t length) {
        int64_t end = 0;
        if (begin <= 0 || length < 3 || !addChecked(begin, length, end)) return;
        const auto size = candidates.frame(begin, end);
        if (!size) return;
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
        name({base + inner.u32(base + 4), base, inner.little, Kind::nikonNote});
    }

    // An Olympus maker note: the newer ones ("OLYMPUS\0" or "OM SYSTEM\0\0\0", then a byte
    // order and a version) count offsets from their own start, the older ("OLYMP\0") from the
    // file's header.
    void olympusNote(const Bytes& b, int64_t at, int64_t count, const Directory& d) {
        if (count >= 16 && b.matches(at, "OLYMPUS\0", 8))
            name({at + 12, at, b.u8(at + 8) == 0x49, Kind::olympusNote});
        else if (count >= 20 && b.matches(at, "OM SYSTEM\0\0\0", 12))
            name({at + 16, at, b.u8(at + 12) == 0x49, Kind::olympusNote});
        else if (count >= 12 && b.matches(at, "OLYMP\0", 6))
            name({at + 8, d.base, d.little, Kind::olympusNote});
    }

    void read(const Directory& d) {
        const Bytes b{&source, d.little};
        const int64_t n = b.u16(d.position);
        if (n < 1 || n > maxEntries) return;
        int64_t subfileType = 0, compression = 0, strip = 0, stripLength = 0, jpeg = 0, jpegLength = 0;
        for (int64_t i = 0; i < n; ++i) {
            const int64_t p = d.position + 2 + 12 * i;
            if (!b.has(p, 12)) break;
            const Tiff::Entry e = Tiff::Entry::at(b, p, d.base);
            const uint16_t tag = e.tag, type = e.type;
            const int64_t count = e.count, v = e.value;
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
                // Once the list is full, their offsets are not even read.
                for (int64_t k = 0; k < std::min(count, maxSubIFDs) && pending.size() < maxPending; ++k)
                    name({d.base + b.u32(v + 4 * k), d.base, d.little});
                break;
            case 34665: name({d.base + number, d.base, d.little}); break;
            case 37500:
                nikonNote(b, v, count);
                olympusNote(b, v, count, d);
                break;
            case 50740:  // DNGPrivateData: a DNG keeps the original maker note here
                if (count > 20 && b.matches(v, "Adobe\0MakN", 10)) nikonNote(b, v + 20, count - 20);
                break;
            case 0x0011:  // PreviewIFD, a tag of the Nikon maker note's directory only
                if (d.kind == Kind::nikonNote) name({d.base + number, d.base, d.little});
                break;
            case 0x0088:  // PreviewImageStart and its length, in an older Olympus maker note
                if (d.kind == Kind::olympusNote) jpeg = d.base + number;
                break;
            case 0x0089:
                if (d.kind == Kind::olympusNote) jpegLength = number;
                break;
            case 0x2020:  // CameraSettings: an IFD by offset, or stored in place as bytes
                if (d.kind == Kind::olympusNote)
                    name({type == 7 ? v : d.base + number, d.base, d.little, Kind::olympusSettings});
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
        if (next != 0) name({d.base + next, d.base, d.little, chained});
    }
};

}  // namespace

std::optional<Scan> scan(const ByteSource& source) {
    const auto header = Tiff::Header::read(source);
    if (!header) return std::nullopt;
    const Bytes b{&source, header->little};
    Walk walk{source, header->rw2};
    walk.name({header->firstDirectory, 0, header->little, Kind::ifd0});
    while (walk.next < walk.pending.size() && int(walk.visited.size()) < maxDirectories) {
        const Directory d = walk.pending[walk.next++];
        if (d.position <= 0 || !b.has(d.position, 2) ||
            std::find(walk.visited.begin(), walk.visited.end(), d.position) != walk.visited.end())
            continue;
        walk.visited.push_back(d.position);
        walk.read(d);
    }
    walk.found.directories = int(walk.visited.size());
    walk.found.named = int(walk.pending.size());
    return walk.found;
}

std::optional<Candidate> largest(const ByteSource& source) {
    const auto found = scan(source);
    return found ? found->largest : std::nullopt;
}

}  // namespace TiffPreviews
