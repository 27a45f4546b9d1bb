#pragma once
#include <QImage>
#include <QString>
#include <cstdint>

// The codec module's video decoder (FFmpeg), entry point "quillmoor_video_frame_v1" returning
// VideoFrameCodec*. Any thread, many at once.
class VideoFrameCodec {
public:
    struct Frame {
        QImage image;  // Format_RGB32, as stored (not turned), fitting a square of maxSize
        bool hasMatrix = false;
        int32_t displayMatrix[9] = {};  // the track's, for VideoProbe::clockwiseRotation
    };
    // The keyframe at or before 0.5 s (the nearest one that decodes fast); a null image when
    // the file cannot be decoded or its frames hold more than maxPixels.
    virtual Frame frame(const QString& path, int maxSize, qint64 maxPixels) = 0;

    static constexpr char entry[] = "quillmoor_video_frame_v1";

protected:
    ~VideoFrameCodec() = default;
};
