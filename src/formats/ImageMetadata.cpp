#include "formats/ImageMetadata.h"
#include "platform/Exiv2Module.h"
#include "platform/SafeFiles.h"
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace ImageMetadata {
namespace {

// Metadata of ordinary images sits in the first few kilobytes: 64 KiB holds a whole EXIF
// segment and, nearly always, the frame header after it; 1 MiB covers big ICC profiles
// and previews stored ahead of the frame.
constexpr qint64 readPrefixes[] = {64 * 1024, 1024 * 1024};
constexpr qint64 wholeFileLimit = qint64(512) << 20;

Codec* codec() {
    static Codec* const codec = [] {
        const auto entry = reinterpret_cast<Codec* (*)()>(Exiv2Module::entry(codecEntry));
        return entry ? entry() : nullptr;
    }();
    return codec;
}

}  // namespace

std::unique_ptr<Image> open(const QString& path) {
    Codec* const exiv2 = codec();
    if (!exiv2) return nullptr;
    // Opened without touching the access time: the file may lie on a camera card.
    const int fd = SafeFiles::openUntouched(AT_FDCWD, QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return nullptr;
    // The prefixes below are all that is read of nearly every file: no read-ahead beyond them.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    const qint64 size = file.size();
    QByteArray head;
    for (const qint64 prefix : readPrefixes) {
        if (!head.isEmpty() && head.size() >= size) break;
        head += file.read(prefix - head.size());
        const bool whole = head.size() >= size;
        // A parse of the first part of a file succeeds with whatever lay inside it: a TIFF-based
        // RAW (DNG, NEF) keeps its Exif directory and its full-size sub-image far in, so a parse
        // that holds IFD0 alone would give the thumbnail's size and no capture time.
        auto image = exiv2->read(head);
        if (image && (whole || (image->pixelSize().width() > 0 && image->readEveryDirectory()))) return image;
        if (whole) return nullptr;
    }
    // The metadata lies further in: read the whole file rather than let Exiv2 map it, so a
    // card pulled mid-read is an error and not a crash.
    if (size > wholeFileLimit) return nullptr;
    head += file.read(size - head.size());
    if (head.size() < size) return nullptr;
    return exiv2->read(head);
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
