// The rows of the information panel's "Info" section for one photo or video.
#include "formats/HeifMeta.h"
#include "formats/ImageMetadata.h"
#include "formats/RawExif.h"
#include "formats/VideoProbe.h"
#include "library/ByteCount.h"
#include "library/MetadataLoader.h"
#include <QDateTime>
#include <climits>
#include <cmath>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// The camera values rows 4 to 10 are made from, whatever the file's kind.
struct CameraValues {
    // A field left empty produces no row, so each reader fills in only what it found.
    std::optional<QString> model;
    std::optional<QString> lens;
    std::optional<double> focal;
    std::optional<long> iso;
    std::optional<double> fNumber;
    std::optional<double> exposure;
    std::optional<double> bias;
};

// A value that is blank after trimming counts as absent, so the panel never gets a Camera or Lens
// row with nothing in it.
std::optional<QString> text(const ImageMetadata::Image& exif, const char* key) {
    const auto it = exif.exif(key, 0);
    if (!it || it->type != ImageMetadata::ValueType::text) return std::nullopt;
    const QString v = it->text.trimmed();
    if (v.isEmpty()) return std::nullopt;
    return v;
}

bool isNumber(ImageMetadata::ValueType t) {
    return t == ImageMetadata::ValueType::integer || t == ImageMetadata::ValueType::rational ||
           t == ImageMetadata::ValueType::real;
}

// The count is checked before the first element is read, and a value that is not finite is dropped
// here so that it never reaches the formatting.
std::optional<double> number(const ImageMetadata::Image& exif, const char* key) {
    const auto it = exif.exif(key);
    if (!it || !isNumber(it->type) || it->count == 0) return std::nullopt;
    const double v = it->reals[0];
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The general reader, used when no specialised one gave an answer. A file it cannot open yields
// empty values, hence no camera rows, and the other rows still appear.
CameraValues fromImage(const QString& path) {
    CameraValues v;
    const auto exif = ImageMetadata::open(path);
    if (!exif) return v;
    v.model = text(*exif, "Exif.Image.Model");
    v.lens = text(*exif, "Exif.Photo.LensModel");
    v.focal = number(*exif, "Exif.Photo.FocalLength");
    const auto iso = exif->exif("Exif.Photo.ISOSpeedRatings");
    if (iso && iso->type == ImageMetadata::ValueType::integer && iso->count > 0) v.iso = iso->integers[0];
    v.fNumber = number(*exif, "Exif.Photo.FNumber");
    v.exposure = number(*exif, "Exif.Photo.ExposureTime");
    v.bias = number(*exif, "Exif.Photo.ExposureBiasValue");
    return v;
}

CameraValues fromExif(const RawExif::Info& info) {
    // The initialisers are positional and must follow the field order of CameraValues; focal,
    // fNumber, exposure and bias share a type, so a swap among them would compile unnoticed.
    return CameraValues{info.model, info.lens, info.focal,
                        info.iso ? std::optional<long>(long(*info.iso)) : std::nullopt,
                        info.fNumber, info.exposure, info.bias};
}

// A JPEG's EXIF block through our own reader, as its size and capture time are read (only the
// segment headers and the block are fetched). Nothing when the file is no JPEG: it then goes
// the ordinary way.
std::optional<CameraValues> fromJpeg(const QString& path) {
    const auto file = FileSource::open(path);
    uint8_t start[2] = {};
    // FF D8 is the marker that opens every JPEG.
    if (!file || !file->read(0, start, 2) || start[0] != 0xFF || start[1] != 0xD8) return std::nullopt;
    RawExif::Info info;
    // Empty values differ from nothing here: a JPEG whose EXIF cannot be had counts as answered,
    // so details() does not go on to fromImage.
    if (!RawExif::jpegExif(*file, info)) return CameraValues{};
    return fromExif(info);
}

// A HEIF's EXIF item, taken from the container by our own reader: Exiv2 refuses a whole file
// over a fault elsewhere in it (a Samsung phone's ICC profile of a wrong length).
std::optional<CameraValues> fromHeif(const QString& path) {
    const auto heif = HeifMeta::read(path);
    // Nothing, unlike empty values, sends the file on to fromImage. The same holds when the block
    // below cannot be parsed.
    if (!heif || heif->exif.isEmpty()) return std::nullopt;
    const MemorySource exif(heif->exif);
    RawExif::Info info;
    if (!RawExif::tiff(exif, 0, info)) return std::nullopt;
    return fromExif(info);
}

// Half away from zero, when the value fits an integer.
std::optional<long long> rounded(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::round(v);
    // The range is tested before the cast because converting a double that does not fit is
    // undefined. 2.5 gives 3 and -2.5 gives -3.
    if (r < double(INT_MIN) || r > double(INT_MAX)) return std::nullopt;
    return static_cast<long long>(r);
}

void addCameraRows(Rows& rows, const CameraValues& v) {
    if (v.model) rows.emplace_back("Camera", *v.model);
    if (v.lens) rows.emplace_back("Lens", *v.lens);
    if (v.focal)
        if (const auto mm = rounded(*v.focal)) rows.emplace_back("Focal length", QString::number(*mm) + " mm");
    if (v.iso) rows.emplace_back("ISO", QString::number(*v.iso));
    if (v.fNumber) rows.emplace_back("Aperture", QString::asprintf("f/%.1f", *v.fNumber));
    // Below one second the time is shown as a fraction: 0.004 gives 1 / 0.004 = 250, so "1/250".
    // From one second up it is decimal, as in "2.5s". Zero and negative times get no row, and
    // neither does a time so short that its reciprocal exceeds an int.
    if (v.exposure && *v.exposure > 0) {
        if (*v.exposure < 1) {
            if (const auto d = rounded(1 / *v.exposure)) rows.emplace_back("Shutter", "1/" + QString::number(*d));
        } else if (std::isfinite(*v.exposure)) {
            rows.emplace_back("Shutter", QString::asprintf("%.1fs", *v.exposure));
        }
    }
    // The plus flag prints the sign of positive values too: 0.333 shows as "+0.3" and zero as
    // "+0.0".
    if (v.bias) rows.emplace_back("Exp. comp.", QString::asprintf("%+.1f", *v.bias));
}

// "/photos/trip/a.jpg" is cut to "/photos/trip" and then to "trip". A file directly under the root
// gives an empty name.
QString folderName(const QString& path) {
    const QString parent = path.left(path.lastIndexOf(u'/'));
    return parent.mid(parent.lastIndexOf(u'/') + 1);
}

}  // namespace

// Rows are appended in display order, so moving a block moves its row. Size, orientation and
// capture time come from the item as already filled in; the camera values and a video's duration
// are read from the file.
std::vector<std::pair<QString, QString>> MetadataLoader::details(const PhotoItem& photo) {
    Rows rows;
    auto local = [](double seconds) {
        // Rounding down, not toward zero, keeps times before 1970 in order: -0.0005 s becomes -1
        // ms. The result is in local time.
        return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000)));
    };
    // Without a capture time, Date and Time show the modification time.
    const QDateTime when = local(photo.captured.value_or(photo.modified));
    rows.emplace_back("Date", when.toString("dd/MM/yy"));
    rows.emplace_back("Time", when.toString("HH:mm:ss"));

    if (photo.kind == MediaKind::video) {
        const auto info = VideoProbe::probe(photo.path);
        if (info && info->duration && std::isfinite(*info->duration) && *info->duration > 0) {
            // The fraction is dropped: 125.9 s becomes 125 and shows as "2:05". There is no hours
            // part, so 3725 s shows as "62:05". Testing for a finite value first keeps the cast
            // defined.
            const long long s = static_cast<long long>(*info->duration);
            rows.emplace_back("Duration", QString::asprintf("%lld:%02lld", s / 60, s % 60));
        }
    } else if (const auto raw = RawExif::read(photo.path)) {
        // This reader is tried on every file that is not a video, whatever its kind. The first
        // reader in the chain to return a value wins, even if that value has no fields set.
        addCameraRows(rows, fromExif(*raw));
    } else if (const auto heif = photo.kind == MediaKind::heic ? fromHeif(photo.path) : std::nullopt) {
        addCameraRows(rows, *heif);
    } else if (const auto jpeg = photo.kind == MediaKind::jpeg ? fromJpeg(photo.path) : std::nullopt) {
        addCameraRows(rows, *jpeg);
    } else {
        addCameraRows(rows, fromImage(photo.path));  // other kinds, and RAWs it rejects
    }

    // EXIF orientations 5 to 8 include a quarter turn, so the stored sides are swapped to match
    // what is seen: 6000 by 4000 with orientation 6 reads 4000 × 6000.
    const bool turned = photo.orientation >= 5;
    const int first = turned ? photo.pixelHeight : photo.pixelWidth;
    const int second = turned ? photo.pixelWidth : photo.pixelHeight;
    // Sizes stay 0 until metadata has been applied; the row is then left out.
    if (first > 0)
        rows.emplace_back("Dimensions", QString::number(first) + QString::fromUtf8(" × ") +
                                            QString::number(second));
    rows.emplace_back("File size", ByteCount::file(photo.fileSize));
    const QDateTime modified = local(photo.modified);
    rows.emplace_back("Modified", modified.toString("dd/MM/yy") + u' ' + modified.toString("HH:mm:ss"));
    rows.emplace_back("Folder", folderName(photo.path));
    return rows;
}
