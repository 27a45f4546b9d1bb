#include "formats/VideoProbe.h"
#include <QDateTime>
#include <QFile>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

namespace VideoProbe {

int clockwiseRotation(const int32_t* displayMatrix) {
    if (!displayMatrix) return 0;
    const double counterClockwise = av_display_rotation_get(displayMatrix);
    if (!std::isfinite(counterClockwise)) return 0;
    int degrees = int(std::lround(-counterClockwise)) % 360;
    if (degrees < 0) degrees += 360;
    return (degrees + 45) / 90 % 4 * 90;
}

std::optional<Info> probe(const QString& path) {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    AVFormatContext* ctx = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (avformat_open_input(&ctx, file.constData(), nullptr, nullptr) != 0) return std::nullopt;
    Info info;
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        info.duration = double(ctx->duration) / AV_TIME_BASE;
    if (const AVDictionaryEntry* e = av_dict_get(ctx->metadata, "creation_time", nullptr, 0)) {
        QDateTime t = QDateTime::fromString(QString::fromUtf8(e->value), Qt::ISODateWithMs);
        if (t.isValid()) info.creationTime = t.toMSecsSinceEpoch() / 1000.0;
    }
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* s = ctx->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        int w = std::abs(s->codecpar->width);
        int h = std::abs(s->codecpar->height);
        const auto* matrix = reinterpret_cast<const int32_t*>(
            av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
        info.rotation = clockwiseRotation(matrix);
        // A quarter turn either way stands the picture on its side.
        if (info.rotation % 180 == 90) std::swap(w, h);
        info.width = w;
        info.height = h;
        break;
    }
    avformat_close_input(&ctx);
    return info;
}

std::optional<double> birthTime(const QString& path) {
    struct statx st {};
    const QByteArray file = QFile::encodeName(path);
    if (statx(AT_FDCWD, file.constData(), 0, STATX_BTIME, &st) != 0) return std::nullopt;
    if (!(st.stx_mask & STATX_BTIME)) return std::nullopt;
    return double(st.stx_btime.tv_sec) + st.stx_btime.tv_nsec / 1e9;
}

}  // namespace VideoProbe
