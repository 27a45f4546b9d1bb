#pragma once
#include "formats/ByteSource.h"
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

// EXIF fields of Canon CR2 and CR3 files and of DNG files, read straight from the container: the
// TIFF directories of a CR2 or DNG, the CMT1/CMT2 blocks of a CR3. Stateless and read-only; safe
// on any thread.
namespace RawExif {

struct Info {
    // The photo's size: the Exif IFD's pixel dimensions, else 256 ImageWidth and 257 ImageLength,
    // else the embedded JPEG's frame. (IFD0 of a CR2 describes its preview, which older bodies
    // store at a reduced size: a 350D's IFD0 says 1536 x 1024 for a 3456 x 2304 photo.)
    int64_t width = 0;
    int64_t height = 0;
    int orientation = 1;  // 274, clamped to 1..8
    std::optional<double> captured;  // seconds since the epoch, from dateString and subsec
    std::optional<QString> make;
    std::optional<QString> model;
    std::optional<QString> lens;
    std::optional<int64_t> iso;
    std::optional<double> fNumber;
    std::optional<double> exposure;  // seconds
    std::optional<double> focal;     // millimetres
    std::optional<double> bias;      // exposure values
    std::optional<QString> dateString;  // DateTimeOriginal, else DateTime
    std::optional<QString> subsec;      // SubSecTimeOriginal
    int64_t pixelXDimension = 0;        // 40962, the first one read
    int64_t pixelYDimension = 0;        // 40963
    bool dng = false;                   // 50706 DNGVersion
    // The size of the first directory that says it holds the full-size image (254
    // NewSubfileType 0): its 50720 DefaultCropSize, else its 256 and 257. A DNG's photo size.
    std::optional<QSize> mainImage;
};

// The record of a cr2, cr3 or dng file (by extension, any case); nothing for other extensions,
// files of 64 bytes or fewer, unreadable files, containers that do not parse and a DNG whose
// directories name no DNG version or no full-size image.
std::optional<Info> read(const QString& path);
// The same over bytes already open; `path` only chooses the reader by its extension.
std::optional<Info> read(const ByteSource& source, const QString& path);

// Walks the TIFF block whose header is at `base` (IFD0 and the Exif directories and SubIFDs
// it points to, at most 6 directories); true when at least one directory was visited. Only
// the directories and the values of the tags kept are read, never the image data.
bool tiff(const ByteSource& source, int64_t base, Info& info);
// Finds Canon's metadata box in a CR3 and reads its CMT1 and CMT2 blocks; true when one was read.
bool cr3(const ByteSource& source, Info& info);
// The EXIF block of a JPEG (its APP1 "Exif" segment); true when a directory was read.
bool jpegExif(const ByteSource& source, Info& info);
// Where that block's TIFF header lies in the JPEG, or nothing when no EXIF segment comes
// before the image data.
std::optional<int64_t> jpegExifBlock(const ByteSource& source);

// The frame size of a JPEG (its first start-of-frame marker), over the JPEG's bytes or a range.
// Nothing when no frame comes within 1,024 segments, or within 64 KiB of bytes between them
// that are no marker: only the headers are read, whatever the length of the range.
std::optional<QSize> jpegSize(const QByteArray& jpeg);
std::optional<QSize> jpegSize(const ByteSource& source, int64_t begin, int64_t end);

}  // namespace RawExif
