#pragma once
#include "formats/ByteSource.h"
#include <QSize>
#include <cstdint>
#include <optional>

// The JPEG previews that the directories of a TIFF-based RAW (DNG, NEF, ARW, ...) name: the
// reduced-resolution images of IFD0, its chain and its SubIFDs, every JPEGInterchangeFormat
// pair, and the PreviewIFD of a Nikon maker note (also where a DNG keeps it, in its private
// data), which Exiv2 does not reach in newer cameras' files. Located only, never decoded.
// Stateless; safe on any thread.
namespace TiffPreviews {

struct Candidate {
    int64_t begin = 0;  // the JPEG's start-of-image marker
    int64_t end = 0;
    QSize size;         // its frame's pixel size
};

// The preview with the most pixels (the earlier of equals), or nothing.
std::optional<Candidate> largest(const ByteSource& source);

}  // namespace TiffPreviews
