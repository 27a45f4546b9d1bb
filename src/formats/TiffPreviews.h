#pragma once
#include "formats/ByteSource.h"
#include <QSize>
#include <cstdint>
#include <optional>

// The JPEG previews that the directories of a TIFF-based RAW (DNG, NEF, ARW, PEF, SRW, and
// ORF and RW2 with their own header numbers) name: the reduced-resolution images of IFD0, its
// chain and its SubIFDs, every JPEGInterchangeFormat pair, a RW2's JpgFromRaw, the PreviewIFD
// of a Nikon maker note (also where a DNG keeps it, in its private data), which Exiv2 does not
// reach in newer cameras' files, and the preview an Olympus maker note names. Located only,
// never decoded: only the directories and the JPEG headers are read. Stateless; safe on any
// thread.
namespace TiffPreviews {

struct Candidate {
    int64_t begin = 0;  // the JPEG's start-of-image marker
    int64_t end = 0;
    QSize size;         // its frame's pixel size
};

// What a walk of the directories found: the preview with the most pixels (the earlier of
// equals) and IFD0's orientation (1 where it is absent or not 1 to 8).
struct Scan {
    std::optional<Candidate> largest;
    int orientation = 1;
    // What the walk cost: directories read (at most 32), and directory offsets taken from the
    // entries, read or not (at most 256).
    int directories = 0;
    int named = 0;
};

// Nothing when the source does not begin with a TIFF, ORF or RW2 header.
std::optional<Scan> scan(const ByteSource& source);
// The largest preview alone.
std::optional<Candidate> largest(const ByteSource& source);

}  // namespace TiffPreviews
