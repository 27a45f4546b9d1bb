#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The XMP packet a JPEG carries in its own APP1 segment, found by walking the segment
// headers from the start of the file, so only a few small reads are made.
namespace JpegXmp {
std::optional<QByteArray> packet(const QString& path);
}
