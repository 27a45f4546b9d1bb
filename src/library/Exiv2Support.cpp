#include "library/Exiv2Support.h"
#include <QFile>
#include <mutex>

namespace Exiv2Support {
namespace {

// Metadata of ordinary images sits in the first few kilobytes; 256 KiB also covers large
// maker notes and the frame header after big ICC profiles.
constexpr qint64 kPrefixBytes = 256 * 1024;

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

}  // namespace

std::unique_ptr<Exiv2::Image> open(const QString& path) {
    setUp();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray prefix = file.read(kPrefixBytes);
    const bool whole = file.size() <= prefix.size();
    file.close();
    try {
        auto image = readFrom(Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(prefix.constData()), long(prefix.size())));
        if (image && (whole || image->pixelWidth() > 0)) return image;
    } catch (...) {
    }
    if (whole) return nullptr;
    try {
        return readFrom(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Exiv2Support
