// The video decoder of imaging/VideoFrameCodec: the keyframe at or before 0.5 s, scaled by
// swscale to fit the requested square.
#include "codecs/Quiet.h"
#include "imaging/VideoFrameCodec.h"

#include <QFile>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Owns the FFmpeg objects of one decoding, so every early return in Frames::frame releases them.
// The free functions accept null pointers, which lets a half-filled Input be destroyed.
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

// The next decoded frame, or false at the end or after too many packets without one.
bool nextFrame(Input& in, int streamIndex) {
    // Each turn reads at most one packet, of whatever stream, so a long file that yields no
    // picture ends after 4096 turns.
    for (int packets = 0; packets < 4096; ++packets) {
        const int got = avcodec_receive_frame(in.codec, in.frame);
        if (got == 0) return true;
        // EAGAIN means the decoder wants more input; any other result is the end of the stream or
        // an error.
        if (got != AVERROR(EAGAIN)) return false;
        const int read = av_read_frame(in.format, in.packet);
        if (read < 0) {
            // After the null packet the next turns receive the frames still held, then the
            // end-of-stream result, which leaves the loop. A read error takes the same path as the
            // end of the file.
            avcodec_send_packet(in.codec, nullptr);  // drain what the decoder holds
            continue;
        }
        // The result is not checked: if the decoder refuses a packet, the loop goes on to the next
        // one.
        if (in.packet->stream_index == streamIndex) avcodec_send_packet(in.codec, in.packet);
        // Packets of other streams hold a buffer too, so the release stands outside the test.
        av_packet_unref(in.packet);
    }
    return false;
}

QImage toImage(const AVFrame* frame, int maxSize, qint64 maxPixels) {
    const int w = frame->width, h = frame->height;
    // Widened before multiplying: 50000 x 50000 is 2.5 billion, more than an int holds.
    if (w <= 0 || h <= 0 || qint64(w) * h > maxPixels) return {};
    // Capped at 1.0, so small frames are not enlarged. 1920 x 1080 with maxSize 256 gives 0.1333
    // and a picture of 256 x 144.
    const double scale = std::min(1.0, double(maxSize) / std::max(w, h));
    // At least one pixel each way: 4000 x 4 fitted to 256 would otherwise round to a height of 0.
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
    // This QImage merely borrows the rows, which are freed on the next line; copy() gives the
    // result its own pixels.
    if (rows > 0) image = QImage(planes[0], outW, outH, strides[0], QImage::Format_RGB32).copy();
    av_freep(&planes[0]);
    return image;
}

class Frames final : public VideoFrameCodec {
public:
    Frame frame(const QString& path, int maxSize, qint64 maxPixels) override {
        quietFFmpeg();
        Frame out;
        Input in;
        if (!in.packet || !in.frame) return out;
        const QByteArray native = QFile::encodeName(path);
        if (avformat_open_input(&in.format, native.constData(), nullptr, nullptr) < 0) return out;
        if (avformat_find_stream_info(in.format, nullptr) < 0) return out;
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (index < 0 || !codec) return out;
        AVStream* stream = in.format->streams[index];
        in.codec = avcodec_alloc_context3(codec);
        if (!in.codec || avcodec_parameters_to_context(in.codec, stream->codecpar) < 0) return out;
        in.codec->thread_count = 0;
        // Slice threads share the work within one frame. Frame threads would hold back several
        // frames before giving the first, and just one is wanted here.
        in.codec->thread_type = FF_THREAD_SLICE;
        if (avcodec_open2(in.codec, codec, nullptr) < 0) return out;

        // Seek to the keyframe at or before 0.5 s; a failed seek decodes from the start.
        if (stream->time_base.num > 0 && stream->time_base.den > 0) {
            // Half a second in the stream's own units: with a time base of 1/90000 the target is
            // 45000. Streams need not start at 0, so the start time is added.
            int64_t target = av_rescale_q(AV_TIME_BASE / 2, AV_TIME_BASE_Q, stream->time_base);
            if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
            av_seek_frame(in.format, index, target, AVSEEK_FLAG_BACKWARD);
        }
        if (!nextFrame(in, index)) return out;
        size_t bytes = 0;
        const auto* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &bytes);
        // The matrix is handed on beside the picture; the pixels themselves are not turned here.
        if (matrix && bytes >= 9 * sizeof(int32_t)) {
            out.hasMatrix = true;
            std::copy_n(reinterpret_cast<const int32_t*>(matrix), 9, out.displayMatrix);
        }
        out.image = toImage(in.frame, maxSize, maxPixels);
        return out;
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT VideoFrameCodec* quillmoor_video_frame_v1() {
    static Frames codec;
    return &codec;
}
