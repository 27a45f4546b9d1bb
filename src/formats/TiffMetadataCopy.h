#pragma once
#include "formats/ByteSource.h"
#include <QByteArray>
#include <cstdint>
#include <optional>

// The metadata of a TIFF-based file (TIFF, DNG, NEF, CR2, ORF, RW2...) in one small buffer for
// a reader that parses a whole buffer (Exiv2), whatever the size of the file and wherever its
// directories lie (a scanner's TIFF keeps them after gigabytes of image data). The buffer holds
// the file's first part as read, then each directory reachable from the header (IFD0 and its
// chain, the SubIFDs, the Exif, GPS and Interoperability directories) that lies beyond that
// part, then the values their entries name, with every moved directory's and value's offset
// changed to its new place. Only the directories and the values are read, never the image
// data, which entries keep naming by its offset in the file. Stateless; safe on any thread.
namespace TiffMetadataCopy {

struct Copy {
    QByteArray bytes;
    int directories = 0;  // directories found (at most maxDirectories)
};

// `head` is the file's first bytes, already read, kept as they are: offsets into them stay
// right, those of a maker note included. Nothing when the file has no TIFF header.
std::optional<Copy> make(const ByteSource& source, QByteArray head);

// Bounds for a damaged or hostile file: directories copied, entries per directory, and the
// bytes of values copied beyond the head (the smallest values first; an entry whose value does
// not fit is changed to name nothing, as a value outside the file would).
inline constexpr int maxDirectories = 64;
inline constexpr int64_t maxEntries = 999;
inline constexpr int64_t maxValueBytes = int64_t(16) << 20;

}  // namespace TiffMetadataCopy
