#pragma once
#include <QString>
#include <optional>

// The kinds of supported file, in this order.
enum class MediaKind { raw, jpeg, png, gif, heic, tiff, video };

// Lower-case extension tables and the lookup that decides whether a file is supported.
namespace Formats {
bool isRaw(const QString& lowerExt);
// Kind of a still image other than RAW, by lower-case extension.
std::optional<MediaKind> imageKind(const QString& lowerExt);
bool isVideo(const QString& lowerExt);
// Any letter case; no kind for unsupported extensions (xmp, txt, empty).
std::optional<MediaKind> kind(const QString& ext);
const char* name(MediaKind kind);
}  // namespace Formats
