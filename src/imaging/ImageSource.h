#pragma once
#include "formats/MediaKind.h"
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// A still image to decode: a file of a kind Qt's readers or libheif handle, or JPEG bytes in
// memory (a RAW's embedded preview). One object serves one decode on one thread.
class ImageSource {
public:
    // Null when the kind has no still-image reader (video, RAW) or the file cannot be opened.
    static std::unique_ptr<ImageSource> open(const QString& path, MediaKind kind);
    // Bytes of a JPEG (or a TIFF, when `tiff` is set) held in memory.
    static std::unique_ptr<ImageSource> fromBytes(QByteArray bytes, bool tiff = false);
    virtual ~ImageSource() = default;

    // The stored pixel size; empty when the header cannot be read.
    virtual QSize size() = 0;
    // The EXIF orientation still to apply, 1 when none (libheif applies its own).
    virtual int orientation() = 0;
    // The first image, reduced by `factor` (1, 2, 4, 8): DCT-scaled for JPEG, scaled after a
    // whole decode for other formats. Null on failure.
    virtual QImage read(int factor) = 0;
    // The most bytes of pixels read(factor) holds at once: what it takes from the budget.
    virtual qint64 readBytes(int factor) = 0;
};

// Decoder limits shared by the readers: a picture above this many pixels is refused, so a
// hostile header cannot ask for gigabytes.
inline constexpr qint64 maxDecodePixels = 250'000'000;
