#include "imaging/HeifImage.h"

#include "imaging/ImageSource.h"

#include <QColorSpace>
#include <QFile>
#include <libheif/heif.h>

struct HeifImage::Handles {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    ~Handles() {
        if (handle) heif_image_handle_release(handle);
        if (context) heif_context_free(context);
    }
};

HeifImage::HeifImage(std::unique_ptr<Handles> h) : h_(std::move(h)) {}
HeifImage::~HeifImage() = default;

std::unique_ptr<HeifImage> HeifImage::open(const QString& path) {
    auto h = std::make_unique<Handles>();
    h->context = heif_context_alloc();
    if (!h->context) return nullptr;
    // Refuse absurd sizes before libheif allocates anything for them.
    heif_context_set_maximum_image_size_limit(h->context, 32768);
    const QByteArray native = QFile::encodeName(path);
    if (heif_context_read_from_file(h->context, native.constData(), nullptr).code != heif_error_Ok) return nullptr;
    if (heif_context_get_primary_image_handle(h->context, &h->handle).code != heif_error_Ok) return nullptr;
    const qint64 w = heif_image_handle_get_width(h->handle), hgt = heif_image_handle_get_height(h->handle);
    if (w <= 0 || hgt <= 0 || w * hgt > maxDecodePixels) return nullptr;
    return std::unique_ptr<HeifImage>(new HeifImage(std::move(h)));
}

QSize HeifImage::size() const {
    return QSize(heif_image_handle_get_width(h_->handle), heif_image_handle_get_height(h_->handle));
}

namespace {

QColorSpace colourSpaceOf(heif_image_handle* handle) {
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

}  // namespace

QImage HeifImage::decode() const {
    const bool alpha = heif_image_handle_has_alpha_channel(h_->handle);
    heif_image* image = nullptr;
    heif_decoding_options* options = heif_decoding_options_alloc();
    const heif_error error = heif_decode_image(h_->handle, &image, heif_colorspace_RGB,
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
        out.setColorSpace(colourSpaceOf(h_->handle));
    }
    heif_image_release(image);
    return out;
}
