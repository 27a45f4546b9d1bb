// A frame of a video through FFmpeg: the keyframe at or before 0.5 s (the nearest one that
// decodes fast), scaled to fit the requested square and turned by the track's rotation.
#include "imaging/Decoder.h"
#include "imaging/ImageSource.h"
#include "formats/VideoProbe.h"

#include <QFile>
#include <QTransform>
#include <cmath>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

void quietFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Input() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Clockwise degrees (0, 90, 180, 270) that make the stored frame upright.
int rotationOf(const AVStream* stream) {
    return VideoProbe::clockwiseRotation(
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
}

// The next decoded frame, or false at the end or after too many packets without one.
bool nextFrame(Input& in, int streamIndex) {
    for (int packets = 0; packets < 4096; ++packets) {
        const int got = avcodec_receive_frame(in.codec, in.frame);
        if (got == 0) return true;
        if (got != AVERROR(EAGAIN)) return false;
        const int read = av_read_frame(in.format, in.packet);
        if (read < 0) {
            avcodec_send_packet(in.codec, nullptr);  // drain what the decoder holds
            continue;
        }
        if (in.packet->stream_index == streamIndex) avcodec_send_packet(in.codec, in.packet);
        av_packet_unref(in.packet);
    }
    return false;
}

QImage toImage(const AVFrame* frame, int rotation, int maxSize) {
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0 || qint64(w) * h > maxDecodePixels) return {};
    const double scale = std::min(1.0, double(maxSize) / std::max(w, h));
    const int outW = std::max(1, int(std::lround(w * scale))), outH = std::max(1, int(std::lround(h * scale)));
    SwsContext* sws = sws_getContext(w, h, AVPixelFormat(frame->format), outW, outH, AV_PIX_FMT_BGRA,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return {};
    // swscale's vector code writes whole blocks: give it aligned, padded rows of its own.
    uint8_t* planes[4] = {};
    int strides[4] = {};
    if (av_image_alloc(planes, strides, outW, outH, AV_PIX_FMT_BGRA, 64) < 0) {
        sws_freeContext(sws);
        return {};
    }
    const int rows = sws_scale(sws, frame->data, frame->linesize, 0, h, planes, strides);
    sws_freeContext(sws);
    QImage image;
    if (rows > 0) image = QImage(planes[0], outW, outH, strides[0], QImage::Format_RGB32).copy();
    av_freep(&planes[0]);
    if (image.isNull()) return {};
    return rotation ? image.transformed(QTransform().rotate(rotation)) : image;
}

}  // namespace

QImage Decoder::videoFrame(const QString& path, int maxSize) {
    quietFFmpeg();
    Input in;
    if (!in.packet || !in.frame) return {};
    const QByteArray native = QFile::encodeName(path);
    if (avformat_open_input(&in.format, native.constData(), nullptr, nullptr) < 0) return {};
    if (avformat_find_stream_info(in.format, nullptr) < 0) return {};
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return {};
    AVStream* stream = in.format->streams[index];
    in.codec = avcodec_alloc_context3(codec);
    if (!in.codec || avcodec_parameters_to_context(in.codec, stream->codecpar) < 0) return {};
    in.codec->thread_count = 0;
    in.codec->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(in.codec, codec, nullptr) < 0) return {};

    // Seek to the keyframe at or before 0.5 s; a failed seek decodes from the start.
    if (stream->time_base.num > 0 && stream->time_base.den > 0) {
        int64_t target = av_rescale_q(AV_TIME_BASE / 2, AV_TIME_BASE_Q, stream->time_base);
        if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
        av_seek_frame(in.format, index, target, AVSEEK_FLAG_BACKWARD);
    }
    if (!nextFrame(in, index)) return {};
    return Decoder::decoded(toImage(in.frame, rotationOf(stream), maxSize));
}
