/*
 * Gathers a video's facts from two independent places: the container, through a codec module, and
 * the file system, for the birth time. The module hands over the stored size, a raw matrix and a
 * date as text; probe() turns these into a displayed size, a quarter turn and seconds. What cannot
 * be read or parsed stays empty.
 */
#include "formats/VideoProbe.h"
#include "platform/CodecModule.h"
#include <QDateTime>
#include <QFile>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace VideoProbe {

int clockwiseRotation(const int32_t* displayMatrix) {
    if (!displayMatrix) return 0;
    // The matrix's 16.16 fixed-point a, b, c, d: the angle of its first column, as FFmpeg's
    // av_display_rotation_get reads it (anticlockwise degrees).
    const auto fixed = [displayMatrix](int i) { return displayMatrix[i] / 65536.0; };
    const double scaleX = std::hypot(fixed(0), fixed(3)), scaleY = std::hypot(fixed(1), fixed(4));
    if (scaleX == 0.0 || scaleY == 0.0) return 0;
    // This angle is anticlockwise and is negated again below: a = 0, b = 1 gives -90 here, then 90
    // clockwise.
    const double counterClockwise = -std::atan2(fixed(1) / scaleY, fixed(0) / scaleX) * 180.0 / M_PI;
    if (!std::isfinite(counterClockwise)) return 0;
    int degrees = int(std::lround(-counterClockwise)) % 360;
    if (degrees < 0) degrees += 360;
    // Rounds to the nearest quarter turn: 44 gives 0, 45 gives 90, and 315 gives 4, which % 4
    // wraps to 0.
    return (degrees + 45) / 90 % 4 * 90;
}

std::optional<Info> probe(const QString& path) {
    // Looked up once, on the first call. A failed lookup is kept too, so later calls return
    // nothing without trying again.
    static Codec* const codec = [] {
        const auto entry = reinterpret_cast<Codec* (*)()>(CodecModule::entry(codecEntry));
        return entry ? entry() : nullptr;
    }();
    if (!codec) return std::nullopt;
    const auto container = codec->read(path);
    if (!container) return std::nullopt;
    Info info;
    info.duration = container->duration;
    if (!container->creationTime.isEmpty()) {
        const QDateTime t = QDateTime::fromString(container->creationTime, Qt::ISODateWithMs);
        if (t.isValid()) info.creationTime = t.toMSecsSinceEpoch() / 1000.0;
    }
    if (container->hasVideo) {
        int w = std::abs(container->width), h = std::abs(container->height);
        info.rotation = clockwiseRotation(container->hasMatrix ? container->displayMatrix : nullptr);
        // A quarter turn either way stands the picture on its side.
        if (info.rotation % 180 == 90) std::swap(w, h);
        info.width = w;
        info.height = h;
    }
    return info;
}

std::optional<double> birthTime(const QString& path) {
    struct statx st {};
    const QByteArray file = QFile::encodeName(path);
    if (statx(AT_FDCWD, file.constData(), 0, STATX_BTIME, &st) != 0) return std::nullopt;
    // statx can succeed where no birth time is kept; only the mask tells whether the field was
    // filled.
    if (!(st.stx_mask & STATX_BTIME)) return std::nullopt;
    return double(st.stx_btime.tv_sec) + st.stx_btime.tv_nsec / 1e9;
}

}  // namespace VideoProbe
