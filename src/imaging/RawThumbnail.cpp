#include "imaging/RawThumbnail.h"

#include "formats/ByteSource.h"
#include "formats/Exiv2Support.h"
#include "formats/TiffPreviews.h"
#include "imaging/ImageSource.h"

#include <exiv2/exiv2.hpp>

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
    (void)Exiv2Support::decodeExif(QByteArray());  // Exiv2's one-time set-up: quiet, XMP ready
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes->constData()),
                                               long(bytes->size()));
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        Preview out;
        const Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0) {
            const long o = it->toLong();
            if (o >= 1 && o <= 8) out.orientation = int(o);
        }
        // Our own walk finds previews Exiv2 misses (a newer Nikon maker note's PreviewIFD);
        // whichever of the two has more pixels is shown.
        const MemorySource memory(*bytes);
        const auto own = TiffPreviews::largest(memory);
        const int64_t ownPixels = own ? int64_t(own->size.width()) * own->size.height() : 0;
        Exiv2::PreviewManager previews(*image);
        const Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();  // smallest first
        for (auto p = list.rbegin(); p != list.rend(); ++p) {
            const auto pixels = claimedPixels(p->width_, p->height_);
            if (!pixels) continue;  // no picture that size could be shown: not this one
            if (*pixels < ownPixels) break;
            const Exiv2::PreviewImage preview = previews.getPreviewImage(*p);
            if (preview.size() == 0) continue;
            out.data = QByteArray(reinterpret_cast<const char*>(preview.pData()), qsizetype(preview.size()));
            return out;
        }
        if (own) {
            out.data = bytes->mid(qsizetype(own->begin), qsizetype(own->end - own->begin));
            return out;
        }
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace RawThumbnail
