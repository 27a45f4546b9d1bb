#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The largest preview that Exiv2 finds in a RAW file of any maker (NEF, ARW, DNG, RAF, RW2...),
// the road for RAW formats whose container we do not read ourselves.
namespace RawThumbnail {
struct Preview {
    QByteArray data;      // an encoded image, usually a JPEG
    int orientation = 1;  // the RAW file's EXIF orientation
};
std::optional<Preview> largestPreview(const QString& path);
}  // namespace RawThumbnail
