#pragma once
#include "formats/ByteSource.h"
#include <QByteArray>
#include <QString>
#include <optional>

// The largest preview of a RAW file of another maker (NEF, ARW, DNG, RAF, RW2, ORF, PEF...),
// the road for RAW formats whose own JPEG the Canon readers do not find. Only the preview
// and the directories that name it are read from the file.
namespace RawThumbnail {
struct Preview {
    QByteArray data;      // an encoded image, a JPEG
    int orientation = 1;  // the RAW file's EXIF orientation
};
std::optional<Preview> largestPreview(const QString& path);
// The same over bytes already open. The preview is copied only once its headers are checked
// and when it is no longer than a preview can be (ByteSource::maxCopy).
std::optional<Preview> largestPreview(const ByteSource& source);
}  // namespace RawThumbnail
