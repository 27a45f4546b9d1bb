// The container reader of formats/VideoProbe: FFmpeg opens the file and reads its header,
// decoding no frame.
#include "codecs/Quiet.h"
#include "formats/VideoProbe.h"
#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

class Container final : public VideoProbe::Codec {
public:
    std::optional<VideoProbe::Container> read(const QString& path) override {
        quietFFmpeg();
        AVFormatContext* ctx = nullptr;
        const QByteArray file = QFile::encodeName(path);
        // On failure avformat_open_input leaves ctx null, so this return has nothing to close.
        if (avformat_open_input(&ctx, file.constData(), nullptr, nullptr) != 0) return std::nullopt;
        VideoProbe::Container out;
        // FFmpeg counts in units of 1/AV_TIME_BASE s: 2,500,000 becomes 2.5 s. An unknown or zero
        // length leaves the field at its default.
        if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) out.duration = double(ctx->duration) / AV_TIME_BASE;
        if (const AVDictionaryEntry* e = av_dict_get(ctx->metadata, "creation_time", nullptr, 0))
            out.creationTime = QString::fromUtf8(e->value);
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* s = ctx->streams[i];
            // Cover art is stored as a video stream too; without this test a song with a cover
            // would count as a video.
            if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            out.hasVideo = true;
            out.width = s->codecpar->width;
            out.height = s->codecpar->height;
            size_t bytes = 0;
            const auto* matrix = av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, &bytes);
            // A shorter block cannot hold the nine 32-bit entries and is ignored rather than read
            // past its end.
            if (matrix && bytes >= 9 * sizeof(int32_t)) {
                out.hasMatrix = true;
                std::copy_n(reinterpret_cast<const int32_t*>(matrix), 9, out.displayMatrix);
            }
            break;
        }
        // Frees the streams and metadata as well, so everything needed from them is copied into
        // out before this.
        avformat_close_input(&ctx);
        return out;
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT VideoProbe::Codec* quillmoor_video_probe_v1() {
    static Container codec;
    return &codec;
}
