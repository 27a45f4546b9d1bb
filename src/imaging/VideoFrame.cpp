// A frame of a video through the codec module's decoder, turned by the track's rotation.
#include "imaging/Decoder.h"
#include "imaging/ImageSource.h"
#include "imaging/VideoFrameCodec.h"
#include "formats/VideoProbe.h"
#include "platform/CodecModule.h"

#include <QTransform>

QImage Decoder::videoFrame(const QString& path, int maxSize) {
    // The entry point is looked up once, by the first call, and a failed lookup is kept too: later
    // calls then return a null image at once.
    static VideoFrameCodec* const codec = [] {
        const auto entry = reinterpret_cast<VideoFrameCodec* (*)()>(CodecModule::entry(VideoFrameCodec::entry));
        return entry ? entry() : nullptr;
    }();
    if (!codec) return {};
    const VideoFrameCodec::Frame frame = codec->frame(path, maxSize, maxDecodePixels);
    if (frame.image.isNull()) return {};
    // The codec gives the frame as stored, so the turn happens here; a quarter turn swaps width
    // and height.
    const int rotation = VideoProbe::clockwiseRotation(frame.hasMatrix ? frame.displayMatrix : nullptr);
    return Decoder::decoded(rotation ? frame.image.transformed(QTransform().rotate(rotation)) : frame.image);
}
