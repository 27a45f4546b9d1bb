#pragma once
#include "formats/ByteSource.h"
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

// A JPEG decoded by libjpeg-turbo straight into a 32-bit bitmap: DCT-scaled by any eighth, the
// colour conversion done by the library's SIMD code into the bitmap's own byte order, the ICC
// profile attached (the decoder converts to sRGB). The file is read with pread as the decoder
// asks for bytes, never mapped; bytes in memory (a RAW's preview) are read in place.
// A damaged or truncated file gives a null image or the part that decoded, never a fault: the
// library's errors return here through longjmp and its warnings are ignored. One object serves
// one thread at a time.
class JpegImage {
public:
    // Null when the file cannot be opened or its header is not a JPEG frame libjpeg reads.
    static std::unique_ptr<JpegImage> open(const QString& path);
    static std::unique_ptr<JpegImage> open(QByteArray bytes);
    ~JpegImage();

    QSize size() const { return size_; }
    // The size of a decode at eighths/8 of the stored size (1..8), rounded up as libjpeg does.
    QSize scaledSize(int eighths) const;
    // The bytes a decode at `eighths` holds at once: its bitmap, plus the whole image's
    // coefficients for a progressive file.
    qint64 decodeBytes(int eighths) const;
    // Format_RGB32; null when the result would exceed maxPixels or nothing decoded.
    QImage decode(int eighths, qint64 maxPixels);
    // The bytes the file is read from, for the EXIF walker.
    const ByteSource& bytes() const { return *bytes_; }

    // A progressive file of more scans than this is refused: each scan passes over the whole
    // image, and a hostile file could ask for thousands.
    static constexpr int maxScans = 500;
    // What libjpeg may allocate for one decode (coefficient buffers of progressive files).
    static constexpr long maxLibraryMemory = 1L << 30;

    struct Decompressor;

private:
    JpegImage(std::unique_ptr<ByteSource> bytes, QByteArray memory);
    bool readHeader();

    std::unique_ptr<ByteSource> bytes_;
    const FileSource* file_ = nullptr;  // bytes_, when they are a file
    QByteArray memory_;  // the bytes of `open(QByteArray)`, read in place
    std::unique_ptr<Decompressor> d_;
    QSize size_;
    qint64 coefficientBytes_ = 0;  // progressive files only
};
