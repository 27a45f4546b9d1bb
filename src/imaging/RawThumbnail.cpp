#include "imaging/RawThumbnail.h"

#include "formats/ByteSource.h"
#include "formats/ImageMetadata.h"
#include "formats/TiffPreviews.h"
#include "imaging/ImageSource.h"

namespace RawThumbnail {
namespace {

// The pixels a preview's directory claims, or nothing when either side or their product is
// beyond what the decoder takes: a damaged file may claim any 32-bit size, so each side is
// checked before they are multiplied.
std::optional<int64_t> claimedPixels(uint32_t width, uint32_t height) {
    if (width > uint64_t(maxDecodePixels) || height > uint64_t(maxDecodePixels)) return std::nullopt;
    if (width != 0 && height > uint64_t(maxDecodePixels) / width) return std::nullopt;
    return int64_t(width) * int64_t(height);
}

}  // namespace

std::optional<Preview> largestPreview(const QString& path) {
    // Exiv2 parses TIFF-based RAW files from memory: read the file with pread rather than let
    // it map the file, so a card pulled mid-read is an error and not a crash.
    const auto source = FileSource::open(path);
    if (!source) return std::nullopt;
    const auto bytes = source->copy(0, source->size(), int64_t(512) << 20);
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    const auto image = ImageMetadata::read(*bytes);
    if (!image) return std::nullopt;
    Preview out;
    if (const auto o = ImageMetadata::orientation(*image)) out.orientation = *o;
    // Our own walk finds previews Exiv2 misses (a newer Nikon maker note's PreviewIFD);
    // whichever of the two has more pixels is shown.
    const MemorySource memory(*bytes);
    const auto own = TiffPreviews::largest(memory);
    const int64_t ownPixels = own ? int64_t(own->size.width()) * own->size.height() : 0;
    const auto list = image->previews();  // smallest first
    if (!list) return std::nullopt;
    for (std::size_t i = list->size(); i-- > 0;) {
        const auto pixels = claimedPixels((*list)[i].width, (*list)[i].height);
        if (!pixels) continue;  // no picture that size could be shown: not this one
        if (*pixels < ownPixels) break;
        auto preview = image->previewData(i);
        if (!preview) return std::nullopt;
        if (preview->isEmpty()) continue;
        out.data = std::move(*preview);
        return out;
    }
    if (own) {
        out.data = bytes->mid(qsizetype(own->begin), qsizetype(own->end - own->begin));
        return out;
    }
    return std::nullopt;
}

}  // namespace RawThumbnail
