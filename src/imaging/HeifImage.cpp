#include "imaging/HeifImage.h"

#include "formats/ByteSource.h"
#include "formats/HeifMeta.h"
#include "imaging/ImageSource.h"
#include "imaging/YCbCrToRgb.h"

#include <QColorSpace>
#include <QThread>
#include <libheif/heif.h>

namespace {

// libheif reads the file through pread (never mapped, the access time left alone).
struct FileReader {
    std::unique_ptr<FileSource> file;
    int64_t position = 0;

    static int64_t tell(void* self) { return static_cast<FileReader*>(self)->position; }
    static int read(void* data, size_t size, void* self) {
        auto* r = static_cast<FileReader*>(self);
        if (!r->file->read(r->position, data, int64_t(size))) return 1;
        r->position += int64_t(size);
        return 0;
    }
    static int seek(int64_t to, void* self) {
        auto* r = static_cast<FileReader*>(self);
        if (to < 0 || to > r->file->size()) return 1;
        r->position = to;
        return 0;
    }
    static heif_reader_grow_status grow(int64_t size, void* self) {
        return size > static_cast<FileReader*>(self)->file->size() ? heif_reader_grow_status_size_beyond_eof
                                                                    : heif_reader_grow_status_size_reached;
    }
    static constexpr heif_reader functions{1, &FileReader::tell, &FileReader::read, &FileReader::seek,
                                           &FileReader::grow};
};

qint64 pixels(QSize size) { return qint64(std::max(0, size.width())) * std::max(0, size.height()); }

QColorSpace colourSpaceOf(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > 4 * 1024 * 1024) return {};
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) return {};
        return QColorSpace::fromIccProfile(icc);
    }
    if (type == heif_color_profile_type_nclx) {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx) return {};
        const auto primaries = nclx->color_primaries;
        heif_nclx_color_profile_free(nclx);
        if (primaries == heif_color_primaries_SMPTE_EG_432_1) return QColorSpace(QColorSpace::DisplayP3);
    }
    return {};  // unspecified or BT.709: taken as sRGB
}

// The matrix libheif would convert the planes with: the picture's own, else the container's,
// else BT.601 at full range; the identity for planar RGB.
std::optional<YCbCrToRgb::Matrix> matrixOf(const heif_image* image, const heif_image_handle* handle) {
    if (heif_image_get_colorspace(image) == heif_colorspace_RGB) return YCbCrToRgb::matrixOf(0, true);
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_get_nclx_color_profile(image, &nclx).code != heif_error_Ok || !nclx) {
        nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok) nclx = nullptr;
    }
    if (!nclx) return YCbCrToRgb::Matrix{};
    const auto matrix = YCbCrToRgb::matrixOf(nclx->matrix_coefficients, nclx->full_range_flag != 0);
    heif_nclx_color_profile_free(nclx);
    return matrix;
}

// The planes of a decoded picture, as libheif gives it when left to choose: YCbCr (or grey) at
// the stream's own subsampling, or, for a grid of tiles, planar RGB. None for other layouts.
std::optional<YCbCrToRgb::Planes> planesOf(const heif_image* image) {
    YCbCrToRgb::Planes p;
    heif_channel luma = heif_channel_Y, blue = heif_channel_Cb, red = heif_channel_Cr;
    const heif_colorspace space = heif_image_get_colorspace(image);
    const heif_chroma chroma = heif_image_get_chroma_format(image);
    if (space == heif_colorspace_RGB) {
        if (chroma != heif_chroma_444) return std::nullopt;
        luma = heif_channel_G, blue = heif_channel_B, red = heif_channel_R;
    } else if (space != heif_colorspace_YCbCr && space != heif_colorspace_monochrome) {
        return std::nullopt;
    }
    switch (chroma) {
    case heif_chroma_monochrome: break;
    case heif_chroma_420: p.chromaShiftX = p.chromaShiftY = 1; break;
    case heif_chroma_422: p.chromaShiftX = 1; break;
    case heif_chroma_444: break;
    default: return std::nullopt;
    }
    p.y = heif_image_get_plane_readonly(image, luma, &p.yStride);
    if (chroma != heif_chroma_monochrome) {
        p.cb = heif_image_get_plane_readonly(image, blue, &p.cbStride);
        p.cr = heif_image_get_plane_readonly(image, red, &p.crStride);
        const int bits = heif_image_get_bits_per_pixel_range(image, luma);
        if (!p.cb || !p.cr || heif_image_get_bits_per_pixel_range(image, blue) != bits ||
            heif_image_get_bits_per_pixel_range(image, red) != bits)
            return std::nullopt;
    }
    p.width = heif_image_get_width(image, luma);
    p.height = heif_image_get_height(image, luma);
    p.bits = heif_image_get_bits_per_pixel_range(image, luma);
    if (!p.y || p.width <= 0 || p.height <= 0 || p.bits < 8 || p.bits > 16) return std::nullopt;
    return p;
}

}  // namespace

struct HeifImage::Handles {
    FileReader reader;
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    ~Handles() {
        if (handle) heif_image_handle_release(handle);
        if (context) heif_context_free(context);
    }
};

HeifImage::HeifImage(std::unique_ptr<Handles> h, int containerOrientation)
    : h_(std::move(h)), containerOrientation_(containerOrientation) {}
HeifImage::~HeifImage() = default;

int HeifImage::decodingThreads() { return std::max(1, QThread::idealThreadCount()); }

std::unique_ptr<HeifImage> HeifImage::open(const QString& path) {
    auto h = std::make_unique<Handles>();
    h->reader.file = FileSource::open(path);
    h->context = heif_context_alloc();
    if (!h->reader.file || !h->context) return nullptr;
    // Refuse absurd sizes before libheif allocates anything for them.
    heif_context_set_maximum_image_size_limit(h->context, 32768);
    heif_context_set_max_decoding_threads(h->context, decodingThreads());
    if (heif_context_read_from_reader(h->context, &FileReader::functions, &h->reader, nullptr).code != heif_error_Ok)
        return nullptr;
    if (heif_context_get_primary_image_handle(h->context, &h->handle).code != heif_error_Ok) return nullptr;
    const qint64 w = heif_image_handle_get_width(h->handle), hgt = heif_image_handle_get_height(h->handle);
    if (w <= 0 || hgt <= 0 || w * hgt > maxDecodePixels) return nullptr;
    const auto meta = HeifMeta::read(path);
    return std::unique_ptr<HeifImage>(new HeifImage(std::move(h), meta ? meta->orientation : 1));
}

QSize HeifImage::size() const {
    return QSize(heif_image_handle_get_width(h_->handle), heif_image_handle_get_height(h_->handle));
}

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
        heif_item_id ids[8];
        const int count = heif_image_handle_get_list_of_thumbnail_IDs(h_->handle, ids, 8);
        heif_image_handle* best = nullptr;
        int bestLonger = 0;
        for (int i = 0; i < count; ++i) {
            heif_image_handle* thumb = nullptr;
            if (heif_image_handle_get_thumbnail(h_->handle, ids[i], &thumb).code != heif_error_Ok || !thumb) continue;
            const int longer = std::max(heif_image_handle_get_width(thumb), heif_image_handle_get_height(thumb));
            const bool fits = longer >= atLeast && longer < std::max(size().width(), size().height());
            if (fits && (!best || longer < bestLonger)) {
                if (best) heif_image_handle_release(best);
                best = thumb;
                bestLonger = longer;
            } else {
                heif_image_handle_release(thumb);
            }
        }
        if (best) {
            QImage image = decodeRgb(best);
            heif_image_handle_release(best);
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
    }
    // A picture whose only transforms are turns and mirrors is decoded as stored and turned
    // by the caller, once it is small; a crop is left to libheif.
    const int ispeW = heif_image_handle_get_ispe_width(h_->handle), ispeH = heif_image_handle_get_ispe_height(h_->handle);
    const bool sideways = containerOrientation_ >= 5;
    const bool onlyTurns = (sideways ? QSize(ispeH, ispeW) : QSize(ispeW, ispeH)) == size();
    if (!heif_image_handle_has_alpha_channel(h_->handle)) {
        QImage image = decodePlanes(factor, onlyTurns);
        if (!image.isNull()) {
            orientation_ = onlyTurns ? containerOrientation_ : 1;
            return image;
        }
    }
    QImage image = decodeRgb(h_->handle);
    if (image.isNull() || factor == 1) return image;
    return image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage HeifImage::decodePlanes(int factor, bool turnLater) {
    heif_image* image = nullptr;
    h_->reader.file->readingThrough();
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->ignore_transformations = turnLater;
    const heif_error error = heif_decode_image(h_->handle, &image, heif_colorspace_undefined, heif_chroma_undefined, options);
    heif_decoding_options_free(options);
    if (error.code != heif_error_Ok || !image) return {};
    QImage out;
    const auto planes = planesOf(image);
    const auto matrix = planes ? matrixOf(image, h_->handle) : std::nullopt;
    if (planes && matrix) {
        out = YCbCrToRgb::convert(*planes, *matrix, factor);
        if (!out.isNull()) out.setColorSpace(colourSpaceOf(h_->handle));
    }
    heif_image_release(image);
    return out;
}

// libheif's own conversion to interleaved RGB(A), its transforms applied: for pictures with
// alpha, layouts the converter does not take, and thumbnails.
QImage HeifImage::decodeRgb(heif_image_handle* handle) {
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_image* image = nullptr;
    heif_decoding_options* options = heif_decoding_options_alloc();
    const heif_error error = heif_decode_image(handle, &image, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               options);
    heif_decoding_options_free(options);
    if (error.code != heif_error_Ok || !image) return {};
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    QImage out;
    if (plane && width > 0 && height > 0) {
        const QImage view(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        out = view.copy();  // the plane belongs to libheif
        // A thumbnail without a profile of its own shows the primary image's colours.
        const bool ownProfile = heif_image_handle_get_color_profile_type(handle) != heif_color_profile_type_not_present;
        out.setColorSpace(colourSpaceOf(ownProfile ? handle : h_->handle));
    }
    heif_image_release(image);
    return out;
}
