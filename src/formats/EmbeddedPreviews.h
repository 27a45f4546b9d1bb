#pragma once
#include "formats/ByteSource.h"
#include <QSize>
#include <cstdint>
#include <optional>

// The largest JPEG preview of a RAW file whose container our Canon readers do not take, found
// by its offsets: the TIFF directories of NEF, ARW, PEF, SRW, DNG, ORF and RW2 files, a
// RAF's header JPEG with the directories of the EXIF block inside it, and the heaps of a
// Canon CRW. Only the headers, the
// directories and the JPEGs' own headers are read, so the memory a preview costs is its own
// size, whatever the file's. The contents decide, never the extension. Stateless; safe on any
// thread.
namespace EmbeddedPreviews {

struct Found {
    int64_t begin = 0;    // the JPEG's start-of-image marker in the file
    int64_t end = 0;
    QSize size;           // its frame's pixel size
    int orientation = 1;  // the file's EXIF orientation (IFD0's, the RAF JPEG's, a CRW's rotation)
};

// Nothing when the container is none of these or names no JPEG that has a frame.
std::optional<Found> largest(const ByteSource& source);

}  // namespace EmbeddedPreviews
