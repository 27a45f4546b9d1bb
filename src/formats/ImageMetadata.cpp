#include "formats/ImageMetadata.h"
#include "formats/ByteSource.h"
#include "formats/TiffLayout.h"
#include "formats/TiffMetadataCopy.h"
#include "platform/Exiv2Module.h"
#include <algorithm>
#include <string_view>

namespace ImageMetadata {
namespace {

// Metadata of ordinary images sits in the first few kilobytes: 64 KiB holds a whole EXIF
// segment and, nearly always, the frame header after it; 1 MiB covers big ICC profiles
// and previews stored ahead of the frame.
constexpr qint64 readPrefixes[] = {64 * 1024, 1024 * 1024};
constexpr qint64 wholeFileLimit = qint64(512) << 20;

// Whether a file that is no TIFF may keep metadata beyond its first part: it begins as a
// container whose boxes or chunks can lie further in (RAF, CRW, ISO base media as in HEIF and
// CR3, PNG, JPEG). What Exiv2 did not take from the first megabyte of anything else it will
// not take from the whole file, so a large file of another kind (a RAW name on other data) is
// never read whole.
bool mayKeepMetadataFurtherIn(const QByteArray& head) {
    using namespace std::string_view_literals;
    static constexpr std::string_view starts[] = {"FUJIFILMCCD-RAW"sv, "\x89PNG"sv, "\xFF\xD8"sv};
    const std::string_view h(head.constData(), size_t(head.size()));
    for (const std::string_view start : starts)
        if (h.starts_with(start)) return true;
    return h.substr(std::min<size_t>(h.size(), 4), 4) == "ftyp"sv ||
           (h.starts_with("II"sv) && h.substr(std::min<size_t>(h.size(), 6), 8) == "HEAPCCDR"sv);
}

// Reads the file's bytes up to `to` onto the end of `bytes`; false when they cannot be read.
bool extend(const ByteSource& source, QByteArray& bytes, qint64 to) {
    const qint64 from = bytes.size();
    bytes.resize(qsizetype(to));
    return source.read(from, bytes.data() + from, to - from);
}

Codec* codec() {
    static Codec* const codec = [] {
        const auto entry = reinterpret_cast<Codec* (*)()>(Exiv2Module::entry(codecEntry));
        return entry ? entry() : nullptr;
    }();
    return codec;
}

}  // namespace

std::unique_ptr<Image> open(const ByteSource& source) {
    Codec* const exiv2 = codec();
    if (!exiv2) return nullptr;
    const qint64 size = source.size();
    QByteArray head;
    for (const qint64 prefix : readPrefixes) {
        if (!extend(source, head, std::min(prefix, size))) return nullptr;
        const bool whole = head.size() >= size;
        // A parse of the first part of a file succeeds with whatever lay inside it: a TIFF-based
        // RAW (DNG, NEF) keeps its Exif directory and its full-size sub-image far in, so a parse
        // that holds IFD0 alone would give the thumbnail's size and no capture time.
        auto image = exiv2->read(head);
        if (image && (whole || (image->pixelSize().width() > 0 && image->readEveryDirectory()))) return image;
        if (whole) return nullptr;
    }
    // The metadata lies further in. A TIFF's directories and the values they name are read by
    // their offsets (a scanner's TIFF keeps them after all its image data); another container
    // is read whole rather than let Exiv2 map it, so a card pulled mid-read is an error and
    // not a crash.
    if (Tiff::Header::read(source)) {
        const auto copy = TiffMetadataCopy::make(source, std::move(head));
        return copy ? exiv2->read(copy->bytes) : nullptr;
    }
    if (size > wholeFileLimit || !mayKeepMetadataFurtherIn(head)) return nullptr;
    if (!extend(source, head, size)) return nullptr;
    return exiv2->read(head);
}

std::unique_ptr<Image> open(const QString& path) {
    // Opened without touching the access time (the file may lie on a camera card) and read
    // in the few ranges asked for, with no read-ahead beyond them.
    const auto source = FileSource::open(path);
    return source ? open(*source) : nullptr;
}

std::unique_ptr<Image> read(const QByteArray& bytes) {
    Codec* const exiv2 = codec();
    return exiv2 ? exiv2->read(bytes) : nullptr;
}

std::unique_ptr<Image> decodeExif(const QByteArray& tiff) {
    Codec* const exiv2 = codec();
    return exiv2 ? exiv2->decodeExif(tiff) : nullptr;
}

std::optional<int> orientation(const Image& image) {
    const auto value = image.exif("Exif.Image.Orientation");
    if (!value || value->count == 0) return std::nullopt;
    const long o = value->integers[0];
    if (o < 1 || o > 8) return std::nullopt;
    return int(o);
}

}  // namespace ImageMetadata
