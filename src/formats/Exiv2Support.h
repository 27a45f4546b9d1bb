#pragma once
#include <QString>
#include <exiv2/exiv2.hpp>
#include <memory>

// Exiv2 set up once for use from many threads (its XMP parser must be initialised before
// the first parallel read) and kept quiet: a damaged file is a missing result, not output.
namespace Exiv2Support {
// The file opened with its metadata read, or null when Exiv2 cannot read it. Only the
// first part of the file is read where that holds the metadata, as it does for nearly
// every photo; the whole file is read (never mapped) when the metadata lies further in,
// which includes a part that holds IFD0 but not the directories it points to. The bytes
// are not kept: use the metadata read, never the image's own stream.
std::unique_ptr<Exiv2::Image> open(const QString& path);
// An EXIF block (a TIFF header and its directories) held in memory; empty when it does
// not decode.
Exiv2::ExifData decodeExif(const QByteArray& tiff);
}  // namespace Exiv2Support
