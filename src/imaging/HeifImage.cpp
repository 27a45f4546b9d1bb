#include "imaging/HeifImage.h"

#include "formats/ByteSource.h"
#include "formats/HeifMeta.h"
#include "platform/CodecModule.h"
#include "imaging/HeifCodec.h"
#include "imaging/ImageSource.h"
#include "imaging/YCbCrToRgb.h"

#include <QColorSpace>
#include <QThread>

namespace {

// libheif reads the file through our pread (never mapped, the access time left alone).
struct FileReader final : HeifCodec::Reader {
    std::unique_ptr<FileSource> file;
    int64_t size() const override { return file->size(); }
    bool read(int64_t offset, void* into, int64_t length) override { return file->read(offset, into, length); }
};

qint64 pixels(QSize size) { return qint64(std::max(0, size.width())) * std::max(0, size.height()); }

HeifCodec* codec() {
    static HeifCodec* const loaded = [] {
        const auto entry = reinterpret_cast<HeifCodec* (*)()>(CodecModule::entry(HeifCodec::entry));
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

// The matrix libheif would convert the planes with: the picture's own, else the container's,
// else BT.601 at full range; the identity for planar RGB.
std::optional<YCbCrToRgb::Matrix> matrixOf(const HeifCodec::Planes& p) {
    if (p.rgb) return YCbCrToRgb::matrixOf(0, true);
    if (!p.hasNclx) return YCbCrToRgb::Matrix{};
    return YCbCrToRgb::matrixOf(p.matrixCoefficients, p.fullRange);
}

}  // namespace

struct HeifImage::Handles {
    FileReader reader;
    std::unique_ptr<HeifCodec::File> file;  // after the reader it reads through, so freed first
};

HeifImage::HeifImage(std::unique_ptr<Handles> h, int containerOrientation)
    : h_(std::move(h)), containerOrientation_(containerOrientation) {}
HeifImage::~HeifImage() = default;

int HeifImage::decodingThreads() { return std::max(1, QThread::idealThreadCount()); }

std::unique_ptr<HeifImage> HeifImage::open(const QString& path) {
    auto h = std::make_unique<Handles>();
    h->reader.file = FileSource::open(path);
    if (!h->reader.file || !codec()) return nullptr;
    // Refuse absurd sizes before libheif allocates anything for them.
    h->file = codec()->open(h->reader, 32768, decodingThreads());
    if (!h->file) return nullptr;
    const QSize size = h->file->size();
    if (size.isEmpty() || pixels(size) > maxDecodePixels) return nullptr;
    const auto meta = HeifMeta::read(path);
    return std::unique_ptr<HeifImage>(new HeifImage(std::move(h), meta ? meta->orientation : 1));
}

QSize HeifImage::size() const { return h_->file->size(); }

qint64 HeifImage::decodeBytes(int factor) const {
    // The decoded planes (up to 4 bytes a pixel: 16-bit samples at 4:2:2), libheif's planar
    // or interleaved RGB made of them (up to 6), and our bitmap.
    const QSize out((size().width() + factor - 1) / factor, (size().height() + factor - 1) / factor);
    return pixels(size()) * 10 + pixels(out) * 4;
}

QImage HeifImage::decode(int factor, int atLeast) {
    factor = std::max(1, factor);
    orientation_ = 1;
    const QSize reduced((size().width() + factor - 1) / factor, (size().height() + factor - 1) / factor);
    if (atLeast > 0) {
        // The smallest of the file's thumbnails that is large enough and smaller than the rest.
        QImage image = h_->file->thumbnail(atLeast);
        // A thumbnail's sides are rounded to whole pixels (512 x 236 of 4000 x 1848): it is
        // given the picture's own proportions, so the grid and the full view agree.
        const QSize exact = size().scaled(image.size(), Qt::KeepAspectRatio);
        if (!image.isNull() && !exact.isEmpty() && exact != image.size()) {
            const QColorSpace space = image.colorSpace();
            image = image.scaled(exact, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            image.setColorSpace(space);
        }
        if (!image.isNull()) return image;
    }
    // A picture whose only transforms are turns and mirrors is decoded as stored and turned
    // by the caller, once it is small; a crop is left to libheif.
    const QSize stored = h_->file->storedSize();
    const bool sideways = containerOrientation_ >= 5;
    const bool onlyTurns = (sideways ? stored.transposed() : stored) == size();
    if (!h_->file->hasAlpha()) {
        QImage image = decodePlanes(factor, onlyTurns);
        if (!image.isNull()) {
            orientation_ = onlyTurns ? containerOrientation_ : 1;
            return image;
        }
    }
    QImage image = h_->file->rgb();
    if (image.isNull() || factor == 1) return image;
    return image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage HeifImage::decodePlanes(int factor, bool turnLater) {
    h_->reader.file->readingThrough();
    QImage out;
    h_->file->planes(turnLater, [&](const HeifCodec::Planes& planes) {
        if (const auto matrix = matrixOf(planes)) out = YCbCrToRgb::convert(planes.planes, *matrix, factor);
    });
    if (!out.isNull()) out.setColorSpace(h_->file->colourSpace());
    return out;
}
