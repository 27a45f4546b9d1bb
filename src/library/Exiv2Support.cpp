#include "library/Exiv2Support.h"
#include <QFile>
#include <mutex>

namespace Exiv2Support {

std::unique_ptr<Exiv2::Image> open(const QString& path) {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true);
#endif
    });
    try {
        std::unique_ptr<Exiv2::Image> image(
            Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
        if (!image) return nullptr;
        image->readMetadata();
        return image;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace Exiv2Support
