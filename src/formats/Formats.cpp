/*
 * Sorts file extensions into media kinds using three fixed tables, each built on first use and
 * only read afterwards. The tables hold lower-case keys and match exactly, so only the general
 * lookup, which lowers the case itself, takes an extension as written.
 */
#include "formats/MediaKind.h"
#include <QHash>
#include <QSet>

namespace Formats {
namespace {
const QSet<QString>& rawSet() {
    static const QSet<QString> s{"cr2", "cr3", "crw", "nef", "arw", "raf",
                                 "dng", "orf", "rw2", "pef", "srw"};
    return s;
}
const QHash<QString, MediaKind>& imageTable() {
    static const QHash<QString, MediaKind> t{
        {"jpg", MediaKind::jpeg}, {"jpeg", MediaKind::jpeg}, {"png", MediaKind::png},
        {"gif", MediaKind::gif},  {"heic", MediaKind::heic}, {"heif", MediaKind::heic},
        // Canon bodies write their HEIF stills as .HIF.
        {"hif", MediaKind::heic}, {"tif", MediaKind::tiff}, {"tiff", MediaKind::tiff}};
    return t;
}
const QSet<QString>& videoSet() {
    static const QSet<QString> s{"mp4", "mov", "m4v"};
    return s;
}
}  // namespace

bool isRaw(const QString& lowerExt) { return rawSet().contains(lowerExt); }

std::optional<MediaKind> imageKind(const QString& lowerExt) {
    auto it = imageTable().constFind(lowerExt);
    if (it == imageTable().constEnd()) return std::nullopt;
    return *it;
}

bool isVideo(const QString& lowerExt) { return videoSet().contains(lowerExt); }

std::optional<MediaKind> kind(const QString& ext) {
    const QString lower = ext.toLower();
    // No extension stands in two tables, so the order of these tests does not affect the result:
    // "NEF" becomes "nef" and is raw, "HIF" gives heic.
    if (isRaw(lower)) return MediaKind::raw;
    if (auto k = imageKind(lower)) return k;
    if (isVideo(lower)) return MediaKind::video;
    return std::nullopt;
}

const char* name(MediaKind kind) {
    switch (kind) {
    case MediaKind::raw: return "raw";
    case MediaKind::jpeg: return "jpeg";
    case MediaKind::png: return "png";
    case MediaKind::gif: return "gif";
    case MediaKind::heic: return "heic";
    case MediaKind::tiff: return "tiff";
    case MediaKind::video: return "video";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new kind has no name here.
    return "";
}
}  // namespace Formats
