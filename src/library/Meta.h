#pragma once
#include <optional>

// The metadata of one file as read. Sizes are as stored for still images (before the
// EXIF orientation is applied) and as displayed for videos. The cache keeps all but the
// tag, which comes from the sidecar on every load.
struct Meta {
    std::optional<double> captured;  // seconds since the epoch
    int width = 0;
    int height = 0;
    int orientation = 1;  // EXIF 1 to 8
    int tag = 0;          // colour tag 0 to 9
    bool operator==(const Meta&) const = default;
};
