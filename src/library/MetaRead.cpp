// Reading one file's capture time, pixel size and orientation: videos from the file
// system and the container, CR2, CR3, DNG and JPEG with our own readers, other still images
// from their EXIF through Exiv2 (HEIF from the EXIF item our own reader takes from the container).
#include "formats/ExifDate.h"
#include "formats/HeifMeta.h"
#include "formats/ImageMetadata.h"
#include "formats/RawExif.h"
#include "formats/VideoProbe.h"
#include "library/MetadataLoader.h"
#include <QImageReader>
#include <cmath>

namespace {

std::optional<QString> exifText(const ImageMetadata::Image& exif, const char* key) {
    const auto value = exif.exif(key, 0);
    if (!value) return std::nullopt;
    return value->text;
}

Meta readVideo(const QString& path) {
    Meta meta;
    const auto info = VideoProbe::probe(path);
    meta.captured = VideoProbe::birthTime(path);
    if (info) {
        meta.width = info->width;
        meta.height = info->height;
        if (!meta.captured) meta.captured = info->creationTime;
    }
    return meta;
}

// Orientation and capture time from EXIF.
void fromExif(const ImageMetadata::Image& exif, Meta& meta) {
    if (const auto o = ImageMetadata::orientation(exif)) meta.orientation = *o;
    // The original date-time decides when it is there, even when it does not parse.
    if (const auto original = exifText(exif, "Exif.Photo.DateTimeOriginal")) {
        meta.captured = ExifDate::parseDate(*original, exifText(exif, "Exif.Photo.SubSecTimeOriginal"));
    } else if (const auto dateTime = exifText(exif, "Exif.Image.DateTime")) {
        meta.captured = ExifDate::parseLocal(*dateTime);  // no sub-seconds
    }
}

std::optional<double> exifNumber(const ImageMetadata::Image& exif, const std::string& key, int index = 0) {
    const auto it = exif.exif(key.c_str(), index + 1);
    if (!it || it->count <= index) return std::nullopt;
    const double v = it->reals[index];
    if (!std::isfinite(v) || v <= 0 || v > 1e6) return std::nullopt;
    return v;
}

// Where a RAW format names its photo's size its own way, that size: a DNG's default crop of
// its full-size sub-image (the one whose NewSubfileType is 0), a Panasonic RW2's sensor area
// inside its borders (Exiv2 names the bottom and right borders ImageHeight and ImageWidth).
std::optional<QSize> rawSize(const ImageMetadata::Image& exif) {
    if (exif.exif("Exif.Image.DNGVersion", 0)) {
        for (const ImageMetadata::TaggedValue& datum : exif.exifWithTag(0x00fe)) {
            if (datum.value.count == 0 || datum.value.integers[0] != 0) continue;
            const std::string crop = "Exif." + datum.group.toStdString() + ".DefaultCropSize";
            const auto w = exifNumber(exif, crop, 0), h = exifNumber(exif, crop, 1);
            if (w && h) return QSize(int(std::lround(*w)), int(std::lround(*h)));
            return std::nullopt;
        }
        return std::nullopt;
    }
    const auto top = exifNumber(exif, "Exif.PanasonicRaw.SensorTopBorder");
    const auto left = exifNumber(exif, "Exif.PanasonicRaw.SensorLeftBorder");
    const auto bottom = exifNumber(exif, "Exif.PanasonicRaw.ImageHeight");
    const auto right = exifNumber(exif, "Exif.PanasonicRaw.ImageWidth");
    if (bottom && right && *right > left.value_or(0) && *bottom > top.value_or(0))
        return QSize(int(*right - left.value_or(0)), int(*bottom - top.value_or(0)));
    return std::nullopt;
}

// A JPEG's frame header and EXIF block, read through small blocks: only the segment headers
// and the EXIF block are fetched, however large the segments around them (Exiv2 reads every
// segment whole). Nothing when the file holds no JPEG frame: it then goes the ordinary way.
std::optional<Meta> readJpeg(const QString& path) {
    const auto file = FileSource::open(path);
    const auto size = file ? RawExif::jpegSize(*file, 0, file->size()) : std::nullopt;
    if (!size || size->isEmpty()) return std::nullopt;
    Meta meta;
    meta.width = size->width();
    meta.height = size->height();
    RawExif::Info info;
    if (RawExif::jpegExif(*file, info)) {
        meta.orientation = info.orientation;
        // DateTimeOriginal with its sub-seconds, else DateTime.
        if (info.dateString) meta.captured = ExifDate::parseDate(*info.dateString, info.subsec);
    }
    return meta;
}

Meta readImage(const QString& path, MediaKind kind) {
    if (kind == MediaKind::jpeg) {
        if (auto meta = readJpeg(path)) return *meta;
    }
    Meta meta;
    if (kind == MediaKind::heic) {
        // libheif reads the boxes and the metadata items, not the whole file.
        if (const auto heif = HeifMeta::read(path)) {
            meta.width = heif->width;
            meta.height = heif->height;
            if (!heif->exif.isEmpty())
                if (const auto exif = ImageMetadata::decodeExif(heif->exif)) fromExif(*exif, meta);
            // The container's rotation and mirror decide, as libheif applies them when it
            // decodes; the EXIF tag is informative and never applied on top.
            meta.orientation = heif->orientation;
            return meta;
        }
    }
    if (const auto image = ImageMetadata::open(path)) {
        meta.width = image->pixelSize().width();
        meta.height = image->pixelSize().height();
        fromExif(*image, meta);
        if (kind == MediaKind::heic) meta.orientation = 1;  // see above: libheif turns it
        if (kind == MediaKind::raw) {
            if (const auto size = rawSize(*image)) {
                meta.width = size->width();
                meta.height = size->height();
            }
        }
    }
    if ((meta.width <= 0 || meta.height <= 0) && kind != MediaKind::raw) {
        const QSize size = QImageReader(path).size();
        if (size.isValid()) {
            meta.width = size.width();
            meta.height = size.height();
        }
    }
    return meta;
}

}  // namespace

Meta MetadataLoader::read(const QString& path, MediaKind kind) {
    if (kind == MediaKind::video) return readVideo(path);
    // Canon RAW and DNG: our own container reader; anything it rejects goes the ordinary way.
    if (const auto raw = RawExif::read(path)) {
        Meta meta;
        meta.width = int(raw->width);
        meta.height = int(raw->height);
        meta.orientation = raw->orientation;
        meta.captured = raw->captured;
        return meta;
    }
    return readImage(path, kind);
}
