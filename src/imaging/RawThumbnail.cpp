#include "imaging/RawThumbnail.h"

#include "formats/ByteSource.h"
#include "formats/Exiv2Support.h"
#include "formats/TiffPreviews.h"

#include <exiv2/exiv2.hpp>

namespace RawThumbnail {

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
            if (int64_t(p->width_) * p->height_ < ownPixels) break;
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
