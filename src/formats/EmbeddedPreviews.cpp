#include "formats/EmbeddedPreviews.h"

#include "formats/Bytes.h"
#include "formats/PreviewCandidates.h"
#include "formats/RawExif.h"
#include "formats/TiffPreviews.h"

#include <algorithm>

namespace EmbeddedPreviews {
namespace {

// A Fujifilm RAF begins with this, and gives its JPEG's offset and length, big-endian, at
// fixed positions of its header.
constexpr char rafMagic[] = "FUJIFILMCCD-RAW ";
constexpr int64_t rafJpegOffset = 84, rafJpegLength = 88;

int64_t pixels(const QSize& size) { return int64_t(size.width()) * size.height(); }

// Keeps begin..<end in `best` when it is a JPEG with a frame of more pixels than best's.
void keepLarger(std::optional<Found>& best, PreviewCandidates& candidates, int64_t begin, int64_t end) {
    const auto size = candidates.frame(begin, end);
    if (!size || (best && pixels(*size) <= pixels(best->size))) return;
    const int orientation = best ? best->orientation : 1;
    best = Found{begin, end, *size, orientation};
}

// The RAF's JPEG, or the thumbnail that the EXIF block inside it names when that is larger.
std::optional<Found> raf(const ByteSource& source) {
    const Bytes b{&source, false};
    const int64_t begin = b.u32(rafJpegOffset), length = b.u32(rafJpegLength);
    int64_t end = 0;
    if (begin <= 0 || !addChecked(begin, length, end) || end > source.size()) return std::nullopt;
    std::optional<Found> best;
    PreviewCandidates candidates(source);
    keepLarger(best, candidates, begin, end);
    const Slice jpeg(source, begin, end);
    const auto block = RawExif::jpegExifBlock(jpeg);
    if (!block) return best;
    const Slice exif(jpeg, *block, jpeg.size());
    const auto scan = TiffPreviews::scan(exif);
    if (!scan) return best;
    const int64_t at = begin + *block;
    if (scan->largest) keepLarger(best, candidates, at + scan->largest->begin, at + scan->largest->end);
    if (best) best->orientation = scan->orientation;
    return best;
}

// A Canon CRW (CIFF): heaps of records, each heap ending with the offset of its record table.
// The JPEGs are records 0x2007 (JpgFromRaw) and 0x2008 (ThumbnailImage); 0x1810 (ImageInfo)
// holds the rotation. Bounded against heaps that nest without end or claim huge tables.
struct Ciff {
    static constexpr int maxDepth = 4, maxHeaps = 64;
    static constexpr int64_t maxRecords = 1024;
    const ByteSource& source;
    Bytes b;
    PreviewCandidates candidates{source};
    std::optional<Found> best = {};
    int orientation = 1;
    int heaps = 0;

    void heap(int64_t begin, int64_t end, int depth) {
        if (depth > maxDepth || ++heaps > maxHeaps || end - begin < 6) return;
        int64_t table = 0;
        if (!addChecked(begin, b.u32(end - 4), table) || table > end - 6) return;
        const int64_t n = std::min<int64_t>(b.u16(table), maxRecords);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t p = table + 2 + 10 * i;
            if (p > end - 10) break;
            const uint16_t tag = b.u16(p);
            if (tag & 0x4000) continue;  // the value is held in the record itself
            int64_t at = 0, past = 0;
            if (!addChecked(begin, b.u32(p + 6), at) || !addChecked(at, b.u32(p + 2), past) || past > end) continue;
            const uint16_t kind = tag & 0x3800, id = tag & 0x3FFF;
            if (kind == 0x2800 || kind == 0x3000) heap(at, past, depth + 1);
            else if (id == 0x2007 || id == 0x2008) keepLarger(best, candidates, at, past);
            else if (id == 0x1810 && past - at >= 16) orientation = fromRotation(int32_t(b.u32(at + 12)));
        }
    }

    static int fromRotation(int32_t degrees) {
        switch (degrees) {
        case 90: return 6;
        case 180: return 3;
        case 270: return 8;
        default: return 1;
        }
    }
};

std::optional<Found> crw(const ByteSource& source) {
    Ciff ciff{source, Bytes{&source, true}};
    const int64_t headerLength = ciff.b.u32(2);
    if (headerLength < 14 || headerLength > source.size()) return std::nullopt;
    ciff.heap(headerLength, source.size(), 0);
    if (ciff.best) ciff.best->orientation = ciff.orientation;
    return ciff.best;
}

}  // namespace

std::optional<Found> largest(const ByteSource& source) {
    const Bytes b{&source, false};
    if (b.matches(0, rafMagic, 16)) return raf(source);
    if (b.matches(0, "II", 2) && b.matches(6, "HEAPCCDR", 8)) return crw(source);
    const auto scan = TiffPreviews::scan(source);
    if (!scan || !scan->largest) return std::nullopt;
    return Found{scan->largest->begin, scan->largest->end, scan->largest->size, scan->orientation};
}

}  // namespace EmbeddedPreviews
