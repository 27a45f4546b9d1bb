/*
 * Chooses a road by media kind, reads the picture no larger than the request needs, and returns it
 * upright with a label and the time taken. Most stills go through fastDecode(), which plans the
 * reduced read, takes its share of the pixel budget, then shrinks and turns; thumbnail() is the
 * full-size read it falls back on. A failure travels as a null image, which callers either pass on
 * or answer with another road.
 */
#include "imaging/Decoder.h"

#include "formats/ImageMetadata.h"
#include "formats/RawExif.h"
#include "formats/RawPreview.h"
#include "imaging/ImageSource.h"
#include "imaging/PixelBudget.h"
#include "imaging/RawThumbnail.h"
#include "library/PhotoItem.h"

#include <QColorSpace>
#include <QElapsedTimer>
#include <QPainter>
#include <QTransform>

namespace Decoder {
namespace {

// The size of a video frame when the caller names none, and the largest request that needsShrink()
// acts on.
constexpr int videoDefaultSize = 2048;
constexpr int shrinkLimit = 1024;

QImage fitWithin(const QImage& image, std::optional<int> maxPixel) {
    if (image.isNull() || !maxPixel || std::max(image.width(), image.height()) <= *maxPixel) return image;
    return image.scaled(*maxPixel, *maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// What a read at `eighths` holds at once: the source's own reading, then the converted and
// the turned copy of its result. Taken before reading, given back once the result is made.
PixelBudget::Ticket takeBudget(ImageSource& source, int eighths) {
    const QSize reduced = reducedSize(source.size(), eighths);
    // Four bytes per pixel, widened before multiplying so that large pictures do not overflow:
    // 4000 x 3000 is 48,000,000 bytes, counted twice below.
    const qint64 result = qint64(reduced.width()) * reduced.height() * 4;
    return PixelBudget::shared().take(source.readBytes(eighths) + 2 * result);
}

int longerSide(const QImage& image) { return std::max(image.width(), image.height()); }

bool isCanonRaw(const QString& path) {
    const QString ext = FileNames::extension(FileNames::lastComponent(path)).toLower();
    return ext == u"cr2" || ext == u"cr3";
}

}  // namespace

// The largest factor whose result still covers the request: 6000 x 4000 at 1000 gives 750 for 8,
// too small, then 1500 for 4, so 4. A picture already smaller than twice the request is read
// whole.
int subsampleFactor(QSize stored, std::optional<int> maxPixel) {
    const int m = std::max(stored.width(), stored.height());
    if (!maxPixel || m <= 0) return 1;
    for (int factor : {8, 4, 2})
        if (m / factor >= *maxPixel) return factor;
    return 1;
}

// The quarter of slack spares a second resampling for a small gain: at 448 the limit is 560, so
// 560 stays and 561 is shrunk.
bool needsShrink(QSize decoded, std::optional<int> maxPixel) {
    return maxPixel && *maxPixel <= shrinkLimit &&
           std::max(decoded.width(), decoded.height()) > *maxPixel * 5 / 4;
}

ReadPlan readPlan(QSize stored, std::optional<int> maxPixel, bool anyEighth) {
    const int factor = subsampleFactor(stored, maxPixel);
    ReadPlan plan{8 / factor, needsShrink(QSize(stored.width() / factor, stored.height() / factor), maxPixel)};
    // Takes 3000 x 2000 at 1000 from four eighths (1500) to three (1125, rounded up), since two
    // give only 750. The plan still says shrink, which brings 1125 down to 1000. maxPixel is
    // present here, as needsShrink() is false without it.
    if (plan.shrink && anyEighth) {
        const int64_t longer = std::max(stored.width(), stored.height());
        for (int eighths = 1; eighths < plan.eighths; ++eighths) {
            if ((longer * eighths + 7) / 8 >= *maxPixel) {
                plan.eighths = eighths;
                break;
            }
        }
    }
    return plan;
}

QImage fastDecode(ImageSource& source, std::optional<int> maxPixel, int fallbackOrientation) {
    const ReadPlan plan = readPlan(source.size(), maxPixel, source.scalesByEighths());
    {
        // The inner block gives this ticket back before thumbnail() takes its own, so one call
        // never holds both.
        const auto ticket = takeBudget(source, plan.eighths);
        QImage image = source.read(plan.eighths, maxPixel.value_or(0));
        if (!image.isNull()) {
            // Shrunk before it is turned: the turn then moves the fewest pixels.
            if (plan.shrink && longerSide(image) > *maxPixel) image = shrink(image, *maxPixel);
            const int own = source.orientation();
            // An own orientation of 1 may just mean that the tag is absent, so the caller's value
            // stands in. Using one or the other, never both, keeps the picture from being turned
            // twice.
            const int orientation = own == 1 ? fallbackOrientation : own;
            return orientation < 2 ? decoded(image) : rotate(image, orientation);
        }
    }
    return thumbnail(source, maxPixel);
}

QImage thumbnail(ImageSource& source, std::optional<int> maxPixel) {
    const auto ticket = takeBudget(source, 8);
    const QImage image = source.read(8, 0);
    if (image.isNull()) return {};
    // Turned before it is fitted; the limit is on the longer side, which a quarter turn does not
    // change.
    return fitWithin(rotate(image, source.orientation()), maxPixel);
}

// Canon RAW files, known by extension alone, go through RawExif and the rest through
// ImageMetadata. A file that cannot be read counts as upright.
int fileOrientation(const QString& path) {
    if (isCanonRaw(path)) {
        const auto info = RawExif::read(path);
        return info ? info->orientation : 1;
    }
    const auto image = ImageMetadata::open(path);
    return image ? ImageMetadata::orientation(*image).value_or(1) : 1;
}

// Values outside 2 to 8 give the picture unturned but still converted by decoded(). Values 5 to 8
// swap width and height.
QImage rotate(const QImage& image, int orientation) {
    const QImage out = decoded(image);
    QImage turned;
    switch (orientation) {
    case 2: turned = out.mirrored(true, false); break;
    case 3: turned = out.mirrored(true, true); break;
    case 4: turned = out.mirrored(false, true); break;
    // A clockwise quarter turn and then a left-right mirror sends the pixel at (x, y) to (y, x), a
    // flip over the main diagonal; 7 flips over the other one.
    case 5: turned = out.transformed(QTransform().rotate(90)).mirrored(true, false); break;
    case 6: turned = out.transformed(QTransform().rotate(90)); break;
    case 7: turned = out.transformed(QTransform().rotate(90)).mirrored(false, true); break;
    case 8: turned = out.transformed(QTransform().rotate(270)); break;
    default: return out;
    }
    turned.setColorSpace(out.colorSpace());  // a turn keeps the colours; Qt's drops the tag
    return turned;
}

QImage decoded(const QImage& image) {
    if (image.isNull()) return image;
    QImage out = image;
    const QColorSpace space = out.colorSpace();
    // An image without a valid colour space keeps its numbers as they are, in effect taken for
    // sRGB.
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) out.convertToColorSpace(QColorSpace::SRgb);
    const QImage::Format format = out.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (out.format() != format) out.convertTo(format);
    return out;
}

// Nothing here prevents enlarging, so callers first check that the image is longer than maxPixel.
QImage shrink(const QImage& image, int maxPixel) {
    const int longer = std::max(image.width(), image.height());
    if (image.isNull() || longer <= 0 || maxPixel <= 0) return image;
    // In integers, so the longer side comes out exactly maxPixel (750 x 500 at 448 is 448 x 298).
    const auto side = [&](int length) { return std::max(1, int(int64_t(length) * maxPixel / longer)); };
    // The lower bound of 1 matters for thin strips: 5000 x 3 at 448 would otherwise have a height
    // of 0.
    const QSize size(side(image.width()), side(image.height()));
    QImage out(size, QImage::Format_RGB32);
    // When the smaller image cannot be allocated, the caller gets the unshrunk one rather than
    // nothing.
    if (out.isNull()) return image;
    out.fill(Qt::black);  // transparent parts end up black, as on a bitmap without alpha
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), decoded(image));
    painter.end();
    out.setColorSpace(QColorSpace(QColorSpace::SRgb));  // what decoded() made of it
    return out;
}

DecodedImage decode(const QString& path, MediaKind kind, std::optional<int> orientation, std::optional<int> maxPixel) {
    QElapsedTimer timer;
    timer.start();
    DecodedImage out;
    out.label = QStringLiteral("file");
    switch (kind) {
    case MediaKind::raw: {
        // One open file serves the preview and the orientation, sharing its cached blocks.
        const auto file = FileSource::open(path);
        const auto range = file ? RawPreview::locate(*file, path) : std::nullopt;
        if (range) {
            out.label = range->label;
            // Copied only once its headers show a frame: a JPEG without one cannot be decoded.
            const bool framed = RawExif::jpegSize(*file, range->begin, range->end).has_value();
            const auto jpeg = framed ? file->copy(range->begin, range->end) : std::nullopt;
            // An orientation given by the caller saves reading the EXIF data. Either way it is
            // only the fallback for a JPEG that has none of its own.
            if (!orientation) {
                const auto info = RawExif::read(*file, path);
                orientation = info ? info->orientation : 1;
            }
            if (auto source = jpeg ? ImageSource::fromBytes(*jpeg) : nullptr)
                out.image = fastDecode(*source, maxPixel, *orientation);
        }
        // Also reached when a JPEG was located but did not decode; the label changes only if
        // another preview turns up.
        if (out.image.isNull()) {
            // Other makers' RAW files, and Canon files whose own JPEG is missing or broken.
            if (const auto preview = RawThumbnail::largestPreview(path)) {
                out.label = QStringLiteral("ImageIO RAW");
                // fastDecode() may return more than was asked for: 6000 at 2000 is read at a half,
                // 3000, and is over the shrink limit, so fitWithin() brings it to 2000.
                if (auto source = ImageSource::fromBytes(preview->data))
                    out.image = fitWithin(fastDecode(*source, maxPixel, preview->orientation), maxPixel);
            }
        }
        break;
    }
    case MediaKind::gif:
        if (auto source = ImageSource::open(path, kind)) out.image = decoded(thumbnail(*source, maxPixel));
        break;
    case MediaKind::video:
        out.label = QStringLiteral("video frame");
        out.image = videoFrame(path, maxPixel.value_or(videoDefaultSize));
        break;
    case MediaKind::jpeg:
    case MediaKind::png:
    case MediaKind::heic:
    case MediaKind::tiff:
        if (auto source = ImageSource::open(path, kind)) out.image = fastDecode(*source, maxPixel, 1);
        break;
    }
    // Catches results still well above a small request, whichever road made them; those within the
    // slack are left alone.
    if (!out.image.isNull() && needsShrink(out.image.size(), maxPixel)) out.image = shrink(out.image, *maxPixel);
    out.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    return out;
}

QVector<double> histogram(const QImage& image) {
    if (image.isNull()) return {};
    constexpr int histogramWidth = 160;
    // A very tall image would otherwise ask for a grey copy of gigabytes.
    constexpr int maxRows = 16 * histogramWidth;
    const double ratio = double(image.height()) / std::max(1, image.width());
    // Keeps the picture's proportions: 4000 x 3000 gives 120 rows. At least one row is kept for
    // very wide pictures, and at most 2560 for very tall ones.
    const int rows = std::clamp(int(ratio * histogramWidth), 1, maxRows);
    QImage grey(histogramWidth, rows, QImage::Format_RGB32);
    if (grey.isNull()) return {};
    // New image memory is not cleared, and transparent parts of the picture let this black show
    // through.
    grey.fill(Qt::black);
    {
        // The painter ends with this block, so drawing is finished before the rows are read.
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(0, 0, histogramWidth, rows), image);
    }
    QVector<double> bins(64, 0.0);
    for (int y = 0; y < rows; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
        // Grey runs from 0 to 255, so dividing by 4 gives bins 0 to 63.
        for (int x = 0; x < histogramWidth; ++x) bins[qGray(line[x]) / 4] += 1;
    }
    const double largest = *std::max_element(bins.begin(), bins.end());
    for (double& b : bins) b = largest > 0 ? b / largest : 0;
    return bins;
}

}  // namespace Decoder
