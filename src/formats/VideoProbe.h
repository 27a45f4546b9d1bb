#pragma once
#include <QString>
#include <optional>

// What the container of a video says about it, read with FFmpeg without decoding frames.
namespace VideoProbe {

struct Info {
    int width = 0;   // first video track as displayed (its rotation applied), 0 without one
    int height = 0;
    std::optional<double> duration;      // seconds
    std::optional<double> creationTime;  // the container's creation_time, seconds since 1970
};

std::optional<Info> probe(const QString& path);

// The file's creation (birth) time where the file system keeps one.
std::optional<double> birthTime(const QString& path);

}  // namespace VideoProbe
