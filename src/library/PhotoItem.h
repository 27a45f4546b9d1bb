#pragma once
#include "formats/FileNames.h"
#include "formats/MediaKind.h"
#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>

// One supported media file. Held by shared pointer and compared by identity: several
// lists hold the same object and all of them see changes to its mutable fields.
// Times are seconds since the Unix epoch.
class PhotoItem {
public:
    PhotoItem(QString path, MediaKind kind, std::int64_t fileSize, double modified);

    const QString path;   // absolute file path
    const QString name;   // last path component, extension included
    const QString ext;    // extension upper-cased, empty when none
    const MediaKind kind;
    const std::int64_t fileSize;
    const double modified;

    // Filled when metadata is applied on the main thread.
    std::optional<double> captured;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int orientation = 1;
    int tag = 0;
    bool metaLoaded = false;

    QUrl url() const { return QUrl::fromLocalFile(path); }
    // The name without its last extension: what pairs a RAW with its JPEG.
    QString baseName() const;
};

using PhotoRef = std::shared_ptr<PhotoItem>;

inline PhotoRef makePhoto(const QString& path, MediaKind kind, std::int64_t fileSize,
                          double modified) {
    return std::make_shared<PhotoItem>(path, kind, fileSize, modified);
}
