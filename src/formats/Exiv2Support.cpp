#include "formats/Exiv2Support.h"
#include "platform/SafeFiles.h"
#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include <mutex>

namespace Exiv2Support {
namespace {

// Metadata of ordinary images sits in the first few kilobytes: 64 KiB holds a whole EXIF
// segment and, nearly always, the frame header after it; 1 MiB covers big ICC profiles
// and previews stored ahead of the frame.
constexpr qint64 readPrefixes[] = {64 * 1024, 1024 * 1024};
constexpr qint64 wholeFileLimit = qint64(512) << 20;

void setUp() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true);
#endif
    });
}

std::unique_ptr<Exiv2::Image> readFrom(Exiv2::Image::AutoPtr opened) {
    std::unique_ptr<Exiv2::Image> image(opened.release());
    if (!image) return nullptr;
    image->readMetadata();
    return image;
}

// A parse of the first part of a file succeeds with whatever lay inside it: a TIFF-based RAW
// (DNG, NEF) keeps its Exif directory and its full-size sub-image far in, so a parse that
// holds IFD0 alone would give the thumbnail's size and no capture time. Such a parse is only
// an answer when every directory IFD0 points to was read.
bool reachedEveryDirectory(const Exiv2::Image& image) {
    const Exiv2::ExifData& exif = image.exifData();
    bool exifPointer = false, subImagePointer = false, exifRead = false, subImageRead = false;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        if (group == "Image" && datum.tag() == 0x8769) exifPointer = true;
        else if (group == "Image" && datum.tag() == 0x014a) subImagePointer = true;
        else if (group == "Photo") exifRead = true;
        else if (group.rfind("SubImage", 0) == 0) subImageRead = true;
    }
    return (!exifPointer || exifRead) && (!subImagePointer || subImageRead);
}

}  // namespace

std::unique_ptr<Exiv2::Image> open(const QString& path) {
    setUp();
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
        try {
            auto image = readFrom(Exiv2::ImageFactory::open(
                reinterpret_cast<const Exiv2::byte*>(head.constData()), long(head.size())));
            if (image && (whole || (image->pixelWidth() > 0 && reachedEveryDirectory(*image)))) return image;
        } catch (...) {
        }
        if (whole) return nullptr;
    }
    // The metadata lies further in: read the whole file rather than let Exiv2 map it, so a
    // card pulled mid-read is an error and not a crash.
    if (size > wholeFileLimit) return nullptr;
    head += file.read(size - head.size());
    if (head.size() < size) return nullptr;
    try {
        return readFrom(Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(head.constData()), long(head.size())));
    } catch (...) {
        return nullptr;
    }
}

Exiv2::ExifData decodeExif(const QByteArray& tiff) {
    setUp();
    Exiv2::ExifData exif;
    try {
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                  uint32_t(tiff.size()));
    } catch (...) {
        exif.clear();
    }
    return exif;
}

}  // namespace Exiv2Support
