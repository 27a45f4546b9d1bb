#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// What the container of a video says about it, read with FFmpeg without decoding frames.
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

// The file's creation (birth) time where the file system keeps one.
std::optional<double> birthTime(const QString& path);

}  // namespace VideoProbe
