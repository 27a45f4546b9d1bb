#include "formats/EmbeddedPreviews.h"

#include "formats/Bytes.h"
#include "formats/RawExif.h"
#include "formats/TiffPreviews.h"

namespace EmbeddedPreviews {
namespace {

// A Fujifilm RAF begins with this, and gives its JPEG's offset and length, big-endian, at
// fixed positions of its header.
constexpr char rafMagic[] = "FUJIFILMCCD-RAW ";
constexpr int64_t rafJpegOffset = 84, rafJpegLength = 88;

int64_t pixels(const QSize& size) { return int64_t(size.width()) * size.height(); }

// The RAF's JPEG, or the thumbnail that the EXIF block inside it names when that is larger.
std::optional<Found> raf(const ByteSource& source) {
    const Bytes b{&source, false};
    const int64_t begin = b.u32(rafJpegOffset), length = b.u32(rafJpegLength);
    int64_t end = 0;
    if (begin <= 0 || !addChecked(begin, length, end) || end > source.size()) return std::nullopt;
    const Slice jpeg(source, begin, end);
    std::optional<Found> best;
    if (const auto size = RawExif::jpegSize(jpeg, 0, jpeg.size()); size && !size->isEmpty() && b.u16(begin) == 0xFFD8)
        best = Found{begin, end, *size};
    const auto block = RawExif::jpegExifBlock(jpeg);
    if (!block) return best;
    const Slice exif(jpeg, *block, jpeg.size());
    const auto scan = TiffPreviews::scan(exif);
    if (!scan) return best;
    const int64_t at = begin + *block;
    if (scan->largest && (!best || pixels(scan->largest->size) > pixels(best->size)))
        best = Found{at + scan->largest->begin, at + scan->largest->end, scan->largest->size};
    if (best) best->orientation = scan->orientation;
    return best;
}

}  // namespace

std::optional<Found> largest(const ByteSource& source) {
    const Bytes b{&source, false};
    if (b.matches(0, rafMagic, 16)) return raf(source);
    const auto scan = TiffPreviews::scan(source);
    if (!scan || !scan->largest) return std::nullopt;
    return Found{scan->largest->begin, scan->largest->end, scan->largest->size, scan->orientation};
}

}  // namespace EmbeddedPreviews
