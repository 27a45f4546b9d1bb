#pragma once

// The Qt Multimedia backend the full view's player runs on. Qt 6.4 on Debian 12 ships two:
// GStreamer, which needs a set of GStreamer plugin packages and ends the program while a
// player is made when they are missing, and FFmpeg, which stands on the FFmpeg libraries the
// program already decodes its own video frames with. The program runs on FFmpeg; a
// QT_MEDIA_BACKEND the user set is left as it is.
namespace MediaBackend {
inline constexpr char name[] = "ffmpeg";
// Call on the main thread before the first object of Qt Multimedia is made: Qt picks its
// backend once per process, on first use.
void choose();
}  // namespace MediaBackend
