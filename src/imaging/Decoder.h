#pragma once
#include "formats/MediaKind.h"
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

class ImageSource;

// What a decode gave: the image (null on failure), the road it took and its time.
struct DecodedImage {
    QImage image;
    QString label;  // "CR3 full-size JPEG", "CR3 PRVW preview", "CR2 IFD0 JPEG", "ImageIO RAW", "file", "video frame"
    double milliseconds = 0;
};

// Turns a photo or video file into an upright sRGB image whose longer side is about maxPixel
// (absent: full resolution). Images are read reduced by 1/2, 1/4 or 1/8 where that still
// covers the request; a JPEG that will be shrunk anyway is DCT-scaled to the nearest eighth
// at or above the request instead. RAW files give their embedded JPEG; the EXIF orientation
// is applied exactly once, after any shrink. Never throws; every
// function runs on the calling thread and may run on many threads at once.
namespace Decoder {

DecodedImage decode(const QString& path, MediaKind kind, std::optional<int> orientation,
                    std::optional<int> maxPixel);

// The first image of a source, read as readPlan says and shrunk where it says, turned by its
// own orientation (or by `fallbackOrientation` when its own is 1).
QImage fastDecode(ImageSource& source, std::optional<int> maxPixel, int fallbackOrientation);
// The first image made from the full picture, upright, no longer than maxPixel.
QImage thumbnail(ImageSource& source, std::optional<int> maxPixel);
// A frame near 0.5 s of a video, upright, fitting a square of `maxSize`.
QImage videoFrame(const QString& path, int maxSize);
// The EXIF orientation of a file, 1 when it says none.
int fileOrientation(const QString& path);

QImage rotate(const QImage& image, int orientation);
// In memory, sRGB, 32 bits per pixel (premultiplied alpha where the image has alpha).
QImage decoded(const QImage& image);
QImage shrink(const QImage& image, int maxPixel);
// 64 bins of luminance, darkest first, scaled so the fullest is 1; empty for a null image.
QVector<double> histogram(const QImage& image);

// Size rules: the subsampling factor (1, 2, 4 or 8) for a stored size and request, and
// whether a decoded image is more than 25 % above a small request (at most 1024).
int subsampleFactor(QSize stored, std::optional<int> maxPixel);
bool needsShrink(QSize decoded, std::optional<int> maxPixel);

// How a source is read for a request: at eighths/8 of its stored size, then shrunk to
// maxPixel or not. The subsampling factor decides both; where the result is shrunk anyway and
// the reader scales by any eighth, it reads the smallest eighth that still covers maxPixel.
struct ReadPlan {
    int eighths = 8;
    bool shrink = false;
};
ReadPlan readPlan(QSize stored, std::optional<int> maxPixel, bool anyEighth);

}  // namespace Decoder
