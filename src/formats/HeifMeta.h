#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// What a HEIC/HEIF file's primary image says about itself, read from its 'meta' box and
// metadata items through pread, never touching the image data.
namespace HeifMeta {

struct Info {
    int width = 0;   // as stored ('ispe'), before rotation
    int height = 0;
    QByteArray exif;  // the TIFF block of the EXIF item, from its header on
    QByteArray xmp;   // the XMP packet
};

std::optional<Info> read(const QString& path);

}  // namespace HeifMeta
