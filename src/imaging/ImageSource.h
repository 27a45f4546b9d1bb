#pragma once
#include "formats/MediaKind.h"
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// A still image to decode: a JPEG through libjpeg-turbo, HEIC through libheif, other kinds
// through Qt's readers, from a file or from bytes in memory (a RAW's embedded preview). One
// object serves one decode on one thread.
class ImageSource {
public:
    // Null when the kind has no still-image reader (video, RAW) or the file cannot be opened.
    static std::unique_ptr<ImageSource> open(const QString& path, MediaKind kind);
    // Bytes of a JPEG (or a TIFF, when `tiff` is set) held in memory.
    static std::unique_ptr<ImageSource> fromBytes(QByteArray bytes, bool tiff = false);
    virtual ~ImageSource() = default;

    // The stored pixel size; empty when the header cannot be read.
    virtual QSize size() = 0;
    // The EXIF orientation still to apply to what read() gave, 1 when none.
    virtual int orientation() = 0;
    // The first image at eighths/8 of its stored size (1..8, each side rounded up): DCT-scaled
    // for JPEG, reduced while decoding for HEIC, scaled after a whole decode for other formats.
    // With `atLeast` above 0, a smaller image the file holds (HEIC's thumbnail) may serve when
    // its longer side is at least that. Null on failure.
    virtual QImage read(int eighths, int atLeast) = 0;
    // The most bytes of pixels read(eighths) holds at once: what it takes from the budget.
    virtual qint64 readBytes(int eighths) = 0;
    // Whether read() scales by any eighth while decoding (JPEG), not only by 1/2, 1/4 and 1/8.
    virtual bool scalesByEighths() const { return false; }
};

// The size of a read at eighths/8 of `stored`, each side rounded up and at least 1.
QSize reducedSize(QSize stored, int eighths);

// Decoder limits shared by the readers: a picture above this many pixels is refused, so a
// hostile header cannot ask for gigabytes.
inline constexpr qint64 maxDecodePixels = 250'000'000;
