#include "imaging/ImageSource.h"

#include "formats/RawExif.h"
#include "imaging/HeifImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <dlfcn.h>
#include <mutex>

namespace {

qint64 pixels(QSize size) { return qint64(std::max(0, size.width())) * std::max(0, size.height()); }

QSize reducedSize(QSize stored, int factor) {
    return QSize(std::max(1, stored.width() / factor), std::max(1, stored.height() / factor));
}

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

// Qt's readers (JPEG through libjpeg-turbo, PNG, GIF, TIFF, WebP) over a file or a buffer.
class QtSource final : public ImageSource {
public:
    QtSource(QString path, QByteArray bytes, QByteArray memoryFormat = "jpeg")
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

    QImage read(int factor) override {
        const QSize stored = size();
        // JPEG decodes straight at the reduced size, so only that size must be plausible: a
        // panorama far above the limit still gives its thumbnail.
        const QSize decoded = scaledDecode(factor) ? reducedSize(stored, factor) : stored;
        if (stored.isEmpty() || qint64(decoded.width()) * decoded.height() > maxDecodePixels) return {};
        auto r = reader();
        if (scaledDecode(factor)) r->setScaledSize(decoded);
        QImage image = r->read();
        if (!image.isNull() && factor > 1 && !scaledDecode(factor))
            image = image.scaled(reducedSize(stored, factor), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    qint64 readBytes(int factor) override {
        const QSize stored = size();
        const qint64 reduced = pixels(reducedSize(stored, factor)) * 4;
        return scaledDecode(factor) ? reduced : pixels(stored) * 4 + (factor > 1 ? reduced : 0);
    }

private:
    bool scaledDecode(int factor) { return factor > 1 && format_ == "jpeg"; }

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

class HeifSource final : public ImageSource {
public:
    explicit HeifSource(std::unique_ptr<HeifImage> heif) : heif_(std::move(heif)) {}
    QSize size() override { return heif_->size(); }
    int orientation() override { return 1; }  // libheif's image comes out upright
    QImage read(int factor) override {
        QImage image = heif_->decode();
        if (image.isNull() || factor <= 1) return image;
        return image.scaled(reducedSize(image.size(), factor), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // libheif's planes (1.5 bytes a pixel), its RGB image and our copy of it (3 bytes each).
    qint64 readBytes(int factor) override {
        return pixels(size()) * 15 / 2 + (factor > 1 ? pixels(reducedSize(size(), factor)) * 3 : 0);
    }

private:
    std::unique_ptr<HeifImage> heif_;
};

}  // namespace

std::unique_ptr<ImageSource> ImageSource::open(const QString& path, MediaKind kind) {
    switch (kind) {
    case MediaKind::jpeg:
    case MediaKind::png:
    case MediaKind::gif:
    case MediaKind::tiff: {
        if (!QFile::exists(path)) return nullptr;
        auto source = std::make_unique<QtSource>(path, QByteArray());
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
    auto source = std::make_unique<QtSource>(QString(), std::move(bytes), tiff ? "tiff" : "jpeg");
    if (!source->size().isValid()) return nullptr;
    return source;
}
