#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// What the container of a video says about it, read with FFmpeg (in the codec module) without
// decoding frames.
namespace VideoProbe {

struct Info {
    int width = 0;   // first video track as displayed (its rotation applied), 0 without one
    int height = 0;
    int rotation = 0;  // clockwise degrees (0, 90, 180, 270) that make its frames upright
    std::optional<double> duration;      // seconds
    std::optional<double> creationTime;  // the container's creation_time, seconds since 1970
};

std::optional<Info> probe(const QString& path);

// The clockwise quarter turns, in degrees, that a track's display matrix (FFmpeg's nine
// 32-bit numbers) asks for; 0 without a matrix.
int clockwiseRotation(const int32_t* displayMatrix);

// What FFmpeg reads of a container, handed across the codec module's boundary as read.
struct Container {
    bool hasVideo = false;  // a video track that is not an attached picture
    int width = 0;          // of the first such track, as stored
    int height = 0;
    bool hasMatrix = false;
    int32_t displayMatrix[9] = {};
    std::optional<double> duration;  // seconds
    QString creationTime;            // the 'creation_time' tag as written
};

// The module's container reader, entry point "quillmoor_video_probe_v1" returning Codec*.
class Codec {
public:
    virtual std::optional<Container> read(const QString& path) = 0;

protected:
    ~Codec() = default;
};
inline constexpr char codecEntry[] = "quillmoor_video_probe_v1";

// The file's creation (birth) time where the file system keeps one.
std::optional<double> birthTime(const QString& path);

}  // namespace VideoProbe
