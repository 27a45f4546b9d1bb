// imaging/HeifCodec through libheif.
#include "imaging/HeifCodec.h"

#include <QByteArray>
#include <libheif/heif.h>

namespace {

// Adapts a HeifCodec::Reader to libheif's C callbacks, which get this struct back as `self`. The
// reader is asked for bytes at a given offset, so the running position that libheif expects of a
// stream is kept here.
struct Reading {
    HeifCodec::Reader* reader;
    int64_t position = 0;

    static int64_t tell(void* self) { return static_cast<Reading*>(self)->position; }
    static int read(void* data, size_t size, void* self) {
        auto* r = static_cast<Reading*>(self);
        // Nonzero reports failure to libheif. The position advances only after a successful read.
        if (!r->reader->read(r->position, data, int64_t(size))) return 1;
        r->position += int64_t(size);
        return 0;
    }
    static int seek(int64_t to, void* self) {
        auto* r = static_cast<Reading*>(self);
        // Seeking exactly to the end is allowed; in a file of 1000 bytes, 1000 passes and 1001
        // fails.
        if (to < 0 || to > r->reader->size()) return 1;
        r->position = to;
        return 0;
    }
    // The whole size is known from the start, so the answer is immediate and libheif is never told
    // to wait for more data.
    static heif_reader_grow_status grow(int64_t size, void* self) {
        return size > static_cast<Reading*>(self)->reader->size() ? heif_reader_grow_status_size_beyond_eof
                                                                  : heif_reader_grow_status_size_reached;
    }
    // The leading 1 is libheif's reader API version; the callbacks follow in the order of its
    // struct. Being static, the table outlives each context that uses it.
    static constexpr heif_reader functions{1, &Reading::tell, &Reading::read, &Reading::seek, &Reading::grow};
};

QColorSpace colourSpaceOf(const heif_image_handle* handle) {
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        // The size comes from the file, so it is bounded to 4 MiB before a buffer of that size is
        // allocated.
        if (size == 0 || size > 4 * 1024 * 1024) return {};
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) return {};
        return QColorSpace::fromIccProfile(icc);
    }
    if (type == heif_color_profile_type_nclx) {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx) return {};
        // Copied out first, because the profile is freed before the value is compared.
        const auto primaries = nclx->color_primaries;
        heif_nclx_color_profile_free(nclx);
        if (primaries == heif_color_primaries_SMPTE_EG_432_1) return QColorSpace(QColorSpace::DisplayP3);
    }
    return {};  // unspecified or BT.709: taken as sRGB
}

// The matrix libheif would convert the planes with: the picture's own, else the container's;
// none known leaves BT.601 at full range to the caller.
void matrixOf(const heif_image* image, const heif_image_handle* handle, HeifCodec::Planes& out) {
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_get_nclx_color_profile(image, &nclx).code != heif_error_Ok || !nclx) {
        // Cleared so that the container's lookup is judged on its own result.
        nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok) nclx = nullptr;
    }
    if (!nclx) return;
    // Set only once a profile was found, so the caller can tell values read from the file from
    // defaults.
    out.hasNclx = true;
    out.matrixCoefficients = nclx->matrix_coefficients;
    out.fullRange = nclx->full_range_flag != 0;
    heif_nclx_color_profile_free(nclx);
}

// The planes of a decoded picture, as libheif gives it when left to choose: YCbCr (or grey) at
// the stream's own subsampling, or, for a grid of tiles, planar RGB. False for other layouts.
bool planesOf(const heif_image* image, HeifCodec::Planes& out) {
    // The plane pointers filled in below point into `image` and are valid only until it is
    // released.
    YCbCrToRgb::Planes& p = out.planes;
    heif_channel luma = heif_channel_Y, blue = heif_channel_Cb, red = heif_channel_Cr;
    const heif_colorspace space = heif_image_get_colorspace(image);
    const heif_chroma chroma = heif_image_get_chroma_format(image);
    if (space == heif_colorspace_RGB) {
        if (chroma != heif_chroma_444) return false;
        // Planar RGB travels in the same three slots: green as y, blue as cb, red as cr. The rgb
        // flag tells the receiver that these are not luma and chroma.
        luma = heif_channel_G, blue = heif_channel_B, red = heif_channel_R;
        out.rgb = true;
    } else if (space != heif_colorspace_YCbCr && space != heif_colorspace_monochrome) {
        return false;
    }
    switch (chroma) {
    case heif_chroma_monochrome: break;
    // The shifts are powers of two: with a shift of 1 on both axes, a 4000 x 3000 luma plane goes
    // with 2000 x 1500 chroma planes. 4:2:2 halves only the width, and 4:4:4 sets no shift.
    case heif_chroma_420: p.chromaShiftX = p.chromaShiftY = 1; break;
    case heif_chroma_422: p.chromaShiftX = 1; break;
    case heif_chroma_444: break;
    default: return false;
    }
    p.y = heif_image_get_plane_readonly(image, luma, &p.yStride);
    // A grey picture has only the y plane; cb and cr are not set.
    if (chroma != heif_chroma_monochrome) {
        p.cb = heif_image_get_plane_readonly(image, blue, &p.cbStride);
        p.cr = heif_image_get_plane_readonly(image, red, &p.crStride);
        // Planes has a single bit depth for all three channels, so a picture whose channels differ
        // is refused.
        const int bits = heif_image_get_bits_per_pixel_range(image, luma);
        if (!p.cb || !p.cr || heif_image_get_bits_per_pixel_range(image, blue) != bits ||
            heif_image_get_bits_per_pixel_range(image, red) != bits)
            return false;
    }
    p.width = heif_image_get_width(image, luma);
    p.height = heif_image_get_height(image, luma);
    p.bits = heif_image_get_bits_per_pixel_range(image, luma);
    return p.y && p.width > 0 && p.height > 0 && p.bits >= 8 && p.bits <= 16;
}

// Owns the libheif context and the primary image's handle. The other methods use handle_
// unchecked, so they may be called only after open() returned true. The reader is held by pointer
// and has to outlive this object, and libheif keeps the address of reading_, so the object must
// stay where it is.
class OpenFile final : public HeifCodec::File {
public:
    explicit OpenFile(HeifCodec::Reader& reader) : reading_{&reader} {}
    ~OpenFile() override {
        // Either may still be null when open() failed partway; what it did obtain is released
        // here.
        if (handle_) heif_image_handle_release(handle_);
        if (context_) heif_context_free(context_);
    }

    bool open(int maxSide, int threads) {
        context_ = heif_context_alloc();
        if (!context_) return false;
        // Refuse absurd sizes before libheif allocates anything for them.
        heif_context_set_maximum_image_size_limit(context_, maxSide);
        heif_context_set_max_decoding_threads(context_, threads);
        if (heif_context_read_from_reader(context_, &Reading::functions, &reading_, nullptr).code != heif_error_Ok)
            return false;
        return heif_context_get_primary_image_handle(context_, &handle_).code == heif_error_Ok;
    }

    // The size with the file's rotation and cropping applied, whereas storedSize() is the size
    // before them. A picture stored as 4000 x 3000 with a quarter turn gives 3000 x 4000 here.
    QSize size() const override {
        return QSize(heif_image_handle_get_width(handle_), heif_image_handle_get_height(handle_));
    }
    QSize storedSize() const override {
        return QSize(heif_image_handle_get_ispe_width(handle_), heif_image_handle_get_ispe_height(handle_));
    }
    bool hasAlpha() const override { return heif_image_handle_has_alpha_channel(handle_); }
    QColorSpace colourSpace() const override { return colourSpaceOf(handle_); }

    // Decodes the smallest embedded thumbnail whose longer side is at least `atLeast` yet below
    // the picture's own. With sides of 160, 320 and 640 and a request for 300, the 320 one is
    // taken. The result is null when none fits, and at most eight are looked at.
    QImage thumbnail(int atLeast) override {
        heif_item_id ids[8];
        const int count = heif_image_handle_get_list_of_thumbnail_IDs(handle_, ids, 8);
        const int own = std::max(size().width(), size().height());
        heif_image_handle* best = nullptr;
        int bestLonger = 0;
        for (int i = 0; i < count; ++i) {
            heif_image_handle* thumb = nullptr;
            if (heif_image_handle_get_thumbnail(handle_, ids[i], &thumb).code != heif_error_Ok || !thumb) continue;
            const int longer = std::max(heif_image_handle_get_width(thumb), heif_image_handle_get_height(thumb));
            const bool fits = longer >= atLeast && longer < own;
            // Every handle obtained in this loop must be released once: a better match releases
            // the one it replaces, and a rejected one is released at once.
            if (fits && (!best || longer < bestLonger)) {
                if (best) heif_image_handle_release(best);
                best = thumb;
                bestLonger = longer;
            } else {
                heif_image_handle_release(thumb);
            }
        }
        if (!best) return {};
        QImage image = rgbOf(best);
        heif_image_handle_release(best);
        return image;
    }

    QImage rgb() override { return rgbOf(handle_); }

    // Returns true only if `use` was called; a failed decode or an unsupported layout returns
    // false without calling it.
    bool planes(bool withoutTransforms, const std::function<void(const HeifCodec::Planes&)>& use) override {
        heif_image* image = nullptr;
        heif_decoding_options* options = heif_decoding_options_alloc();
        options->ignore_transformations = withoutTransforms;
        const heif_error error =
            heif_decode_image(handle_, &image, heif_colorspace_undefined, heif_chroma_undefined, options);
        heif_decoding_options_free(options);
        if (error.code != heif_error_Ok || !image) return false;
        HeifCodec::Planes planes;
        const bool ok = planesOf(image, planes);
        if (ok) {
            // RGB planes need no matrix, so none is looked up for them.
            if (!planes.rgb) matrixOf(image, handle_, planes);
            // The planes are valid only during this call, as the image is released right after it;
            // a receiver that needs them longer must copy the pixels.
            use(planes);
        }
        heif_image_release(image);
        return ok;
    }

private:
    // libheif's own conversion to interleaved RGB(A), its transforms applied.
    QImage rgbOf(heif_image_handle* handle) {
        // Decides both the layout asked of libheif and the QImage format below, which must agree:
        // four bytes a pixel with alpha, three without.
        const bool alpha = heif_image_handle_has_alpha_channel(handle);
        heif_image* image = nullptr;
        heif_decoding_options* options = heif_decoding_options_alloc();
        const heif_error error = heif_decode_image(
            handle, &image, heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
            options);
        heif_decoding_options_free(options);
        if (error.code != heif_error_Ok || !image) return {};
        const int width = heif_image_get_width(image, heif_channel_interleaved);
        const int height = heif_image_get_height(image, heif_channel_interleaved);
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        QImage out;
        if (plane && width > 0 && height > 0) {
            // The stride is passed on because rows may be padded: 100 RGB pixels take 300 bytes,
            // but the next row may start later.
            const QImage view(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
            out = view.copy();  // the plane belongs to libheif
            // A thumbnail without a profile of its own shows the primary image's colours.
            const bool ownProfile =
                heif_image_handle_get_color_profile_type(handle) != heif_color_profile_type_not_present;
            out.setColorSpace(colourSpaceOf(ownProfile ? handle : handle_));
        }
        heif_image_release(image);
        return out;
    }

    Reading reading_;
    heif_context* context_ = nullptr;
    heif_image_handle* handle_ = nullptr;
};

class Codec final : public HeifCodec {
public:
    std::unique_ptr<HeifCodec::File> open(Reader& reader, int maxSide, int threads) override {
        auto file = std::make_unique<OpenFile>(reader);
        // Dropping the file here runs its destructor, which frees whatever the failed open had
        // allocated.
        if (!file->open(maxSide, threads)) return nullptr;
        return file;
    }
};

}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by that name at run time.
// The codec is one static object without state of its own: callers share it and must not delete
// it.
extern "C" Q_DECL_EXPORT HeifCodec* quillmoor_heif_codec_v1() {
    static Codec codec;
    return &codec;
}
