#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// What a HEIC/HEIF file's primary image says about itself, read from its 'meta' box and
// metadata items through pread, never touching the image data.
namespace HeifMeta {

struct Info {
    int width = 0;   // as stored ('ispe'), before rotation
    int height = 0;
    // The container's rotation and mirroring ('irot', 'imir') as an EXIF orientation: what
    // libheif applies when it decodes. The EXIF item's own orientation tag is informative
    // only and is not applied on top.
    int orientation = 1;
    QByteArray exif;  // the TIFF block of the EXIF item, from its header on
    QByteArray xmp;   // the XMP packet
};

std::optional<Info> read(const QString& path);

// A transformative property of an image, in the order the container lists them.
struct Transform {
    enum class Kind { rotate, mirror } kind;
    // rotate: quarter turns anticlockwise ('irot' angle); mirror: the 'imir' axis, 0 for
    // exchanging top and bottom, 1 for exchanging left and right.
    int value = 0;
};
// The EXIF orientation (1 to 8) that does what the transforms do, applied in order.
int orientationOf(const std::vector<Transform>& transforms);

}  // namespace HeifMeta
