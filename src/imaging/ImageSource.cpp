#include "imaging/ImageSource.h"

#include "formats/RawExif.h"
#include "imaging/HeifImage.h"
#include "imaging/JpegImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <dlfcn.h>
#include <mutex>

namespace {

qint64 pixels(QSize size) { return qint64(std::max(0, size.width())) * std::max(0, size.height()); }

void setUpReaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        // 100 MP at 4 bytes a pixel; Qt's default of 256 MiB refuses large camera files.
        QImageReader::setAllocationLimit(1024);
        // libtiff (under Qt's TIFF plugin) prints every oddity of a damaged file to stderr.
        // Load the library the plugin will share and clear its handlers; no headers needed.
        if (void* tiff = dlopen("libtiff.so.6", RTLD_NOW | RTLD_GLOBAL)) {
            using SetHandler = void* (*)(void*);
            for (const char* name : {"TIFFSetWarningHandler", "TIFFSetErrorHandler"})
                if (auto set = reinterpret_cast<SetHandler>(dlsym(tiff, name))) set(nullptr);
        }
    });
}

// Qt's readers (PNG, GIF, TIFF, WebP, and a file named .jpg that holds another format) over a
// file or a buffer.
class QtSource final : public ImageSource {
public:
    QtSource(QString path, QByteArray bytes, QByteArray memoryFormat)
        : path_(std::move(path)), bytes_(std::move(bytes)), memoryFormat_(std::move(memoryFormat)) {}

    QSize size() override {
        if (!size_) {
            auto r = reader();
            size_ = r->size();
            format_ = r->format();
        }
        return *size_;
    }

    int orientation() override {
        if (!orientation_) {
            orientation_ = 1;
            size();
            // Read by our own EXIF walker: JPEG from its APP1 segment, TIFF from its header.
            std::unique_ptr<ByteSource> owned;
            const ByteSource* bytes = nullptr;
            MemorySource memory(bytes_);
            if (path_.isEmpty()) {
                bytes = &memory;
            } else {
                owned = FileSource::open(path_);
                bytes = owned.get();
            }
            RawExif::Info info;
            if (bytes && ((format_ == "jpeg" && RawExif::jpegExif(*bytes, info)) ||
                          (format_ == "tiff" && RawExif::tiff(*bytes, 0, info))))
                orientation_ = info.orientation;
        }
        return *orientation_;
    }

    QImage read(int eighths, int) override {
        const QSize stored = size();
        if (stored.isEmpty() || pixels(stored) > maxDecodePixels) return {};
        QImage image = reader()->read();
        if (!image.isNull() && eighths < 8)
            image = image.scaled(reducedSize(stored, eighths), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    qint64 readBytes(int eighths) override {
        const QSize stored = size();
        return pixels(stored) * 4 + (eighths < 8 ? pixels(reducedSize(stored, eighths)) * 4 : 0);
    }

private:

    std::unique_ptr<QImageReader> reader() {
        setUpReaders();
        std::unique_ptr<QImageReader> r;
        if (path_.isEmpty()) {
            buffer_ = std::make_unique<QBuffer>(&bytes_);
            buffer_->open(QIODevice::ReadOnly);
            // Bytes in memory are an embedded preview of a known format: no other plugin reads them.
            r = std::make_unique<QImageReader>(buffer_.get(), memoryFormat_);
            r->setDecideFormatFromContent(false);
        } else {
            r = std::make_unique<QImageReader>(path_);
        }
        r->setAutoTransform(false);  // the orientation is applied once, by the decoder
        return r;
    }

    QString path_;
    QByteArray bytes_;
    QByteArray memoryFormat_;
    std::unique_ptr<QBuffer> buffer_;
    std::optional<QSize> size_;
    QByteArray format_;
    std::optional<int> orientation_;
};

// A JPEG through libjpeg-turbo, DCT-scaled by any eighth.
class JpegSource final : public ImageSource {
public:
    explicit JpegSource(std::unique_ptr<JpegImage> jpeg) : jpeg_(std::move(jpeg)) {}
    QSize size() override { return jpeg_->size(); }
    int orientation() override {
        if (!orientation_) {
            RawExif::Info info;
            orientation_ = RawExif::jpegExif(jpeg_->bytes(), info) ? info.orientation : 1;
        }
        return *orientation_;
    }
    // Only the decoded size must be plausible: a panorama far above the limit still gives
    // its thumbnail.
    QImage read(int eighths, int) override { return jpeg_->decode(eighths, maxDecodePixels); }
    qint64 readBytes(int eighths) override { return jpeg_->decodeBytes(eighths); }
    bool scalesByEighths() const override { return true; }

private:
    std::unique_ptr<JpegImage> jpeg_;
    std::optional<int> orientation_;
};

class HeifSource final : public ImageSource {
public:
    explicit HeifSource(std::unique_ptr<HeifImage> heif) : heif_(std::move(heif)) {}
    QSize size() override { return heif_->size(); }
    int orientation() override { return heif_->orientation(); }
    // Reduced by a whole factor while converting; other eighths are scaled after.
    QImage read(int eighths, int atLeast) override {
        eighths = std::clamp(eighths, 1, 8);
        QImage image = heif_->decode(8 % eighths == 0 ? 8 / eighths : 1, atLeast);
        const QSize reduced = reducedSize(size(), eighths);
        if (image.isNull() || 8 % eighths == 0) return image;
        const bool sideways = heif_->orientation() >= 5;
        return image.scaled(sideways ? reduced.transposed() : reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    qint64 readBytes(int eighths) override { return heif_->decodeBytes(8 / std::clamp(eighths, 1, 8)); }

private:
    std::unique_ptr<HeifImage> heif_;
};

}  // namespace

QSize reducedSize(QSize stored, int eighths) {
    eighths = std::clamp(eighths, 1, 8);
    const auto side = [eighths](int length) { return std::max(1, int((qint64(std::max(0, length)) * eighths + 7) / 8)); };
    return QSize(side(stored.width()), side(stored.height()));
}

std::unique_ptr<ImageSource> ImageSource::open(const QString& path, MediaKind kind) {
    switch (kind) {
    case MediaKind::jpeg:
        if (auto jpeg = JpegImage::open(path)) return std::make_unique<JpegSource>(std::move(jpeg));
        [[fallthrough]];  // not a JPEG inside: Qt's readers look at what it holds
    case MediaKind::png:
    case MediaKind::gif:
    case MediaKind::tiff: {
        if (!QFile::exists(path)) return nullptr;
        auto source = std::make_unique<QtSource>(path, QByteArray(), QByteArray());
        if (!source->size().isValid()) return nullptr;
        return source;
    }
    case MediaKind::heic:
        if (auto heif = HeifImage::open(path)) return std::make_unique<HeifSource>(std::move(heif));
        return nullptr;
    case MediaKind::raw:
    case MediaKind::video:
        break;
    }
    return nullptr;
}

std::unique_ptr<ImageSource> ImageSource::fromBytes(QByteArray bytes, bool tiff) {
    if (!tiff) {
        auto jpeg = JpegImage::open(std::move(bytes));
        return jpeg ? std::make_unique<JpegSource>(std::move(jpeg)) : nullptr;
    }
    auto source = std::make_unique<QtSource>(QString(), std::move(bytes), "tiff");
    if (!source->size().isValid()) return nullptr;
    return source;
}
