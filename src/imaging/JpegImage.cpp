#include "imaging/JpegImage.h"

#include "imaging/PixelBuffer.h"

#include <QColorSpace>
#include <QtEndian>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace {

constexpr int64_t chunkSize = 64 * 1024;
constexpr int rowsPerCall = 16;

// libjpeg's errors end the call through longjmp back to the function that set `jump`; its
// warnings (corrupt data, a premature end) are counted and otherwise ignored.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void failed(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void quiet(j_common_ptr, int) {}

// Feeds libjpeg from a ByteSource in chunks read with pread; a segment libjpeg skips is never
// read. Past the end (a truncated file) it gives an end-of-image marker, as libjpeg's own
// sources do, so what decoded so far stands and the rest stays grey.
struct ChunkSource {
    jpeg_source_mgr pub;
    const ByteSource* bytes = nullptr;
    int64_t offset = 0;
    JOCTET buffer[chunkSize];
};

void noop(j_decompress_ptr) {}

boolean fill(j_decompress_ptr cinfo) {
    auto* s = reinterpret_cast<ChunkSource*>(cinfo->src);
    const int64_t n = std::min(chunkSize, s->bytes->size() - s->offset);
    if (n <= 0 || !s->bytes->read(s->offset, s->buffer, n)) {
        static const JOCTET endOfImage[] = {0xFF, JPEG_EOI};
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s->pub.next_input_byte = endOfImage;
        s->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    s->offset += n;
    s->pub.next_input_byte = s->buffer;
    s->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skip(j_decompress_ptr cinfo, long count) {
    auto* s = reinterpret_cast<ChunkSource*>(cinfo->src);
    if (count <= 0) return;
    if (size_t(count) <= s->pub.bytes_in_buffer) {
        s->pub.next_input_byte += count;
        s->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    s->offset += int64_t(count) - int64_t(s->pub.bytes_in_buffer);
    s->pub.bytes_in_buffer = 0;
}

void tooManyScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > JpegImage::maxScans) failed(cinfo);
}

// Adobe's CMYK (stored inverted) and plain CMYK, turned in place into 32-bit RGB.
void cmykToRgb32(uchar* row, int width, bool inverted) {
    auto* out = reinterpret_cast<QRgb*>(row);
    for (int x = 0; x < width; ++x) {
        int c = row[4 * x], m = row[4 * x + 1], y = row[4 * x + 2], k = row[4 * x + 3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

int roundUp(int64_t value, int by) { return int((value + by - 1) / by); }

}  // namespace

struct JpegImage::Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
    jpeg_progress_mgr progress{};
    std::unique_ptr<ChunkSource> chunks;
    bool used = false;  // a decode ran: the next one reads the header again
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
};

JpegImage::JpegImage(std::unique_ptr<ByteSource> bytes, QByteArray memory)
    : bytes_(std::move(bytes)), memory_(std::move(memory)), d_(std::make_unique<Decompressor>()) {}

JpegImage::~JpegImage() = default;

std::unique_ptr<JpegImage> JpegImage::open(const QString& path) {
    auto file = FileSource::open(path);
    if (!file) return nullptr;
    FileSource* through = file.get();
    std::unique_ptr<JpegImage> image(new JpegImage(std::move(file), {}));
    image->file_ = through;
    return image->readHeader() ? std::move(image) : nullptr;
}

std::unique_ptr<JpegImage> JpegImage::open(QByteArray bytes) {
    auto source = std::make_unique<MemorySource>(bytes);
    std::unique_ptr<JpegImage> image(new JpegImage(std::move(source), std::move(bytes)));
    return image->readHeader() ? std::move(image) : nullptr;
}

// Sets up the decompressor on first use and reads (again) up to the first frame.
bool JpegImage::readHeader() {
    jpeg_decompress_struct& cinfo = d_->cinfo;
    if (setjmp(d_->error.jump)) return false;
    if (!cinfo.err) {
        cinfo.err = jpeg_std_error(&d_->error.pub);
        d_->error.pub.error_exit = failed;
        d_->error.pub.emit_message = quiet;
        jpeg_create_decompress(&cinfo);
        cinfo.mem->max_memory_to_use = maxLibraryMemory;
        d_->progress.progress_monitor = tooManyScans;
        cinfo.progress = &d_->progress;
        jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);  // the ICC profile
    } else {
        jpeg_abort_decompress(&cinfo);
    }
    if (!memory_.isEmpty()) {
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(memory_.constData()),
                     static_cast<unsigned long>(memory_.size()));
    } else {
        if (!d_->chunks) d_->chunks = std::make_unique<ChunkSource>();
        ChunkSource& s = *d_->chunks;
        s.pub = {};
        s.pub.init_source = noop;
        s.pub.fill_input_buffer = fill;
        s.pub.skip_input_data = skip;
        s.pub.resync_to_restart = jpeg_resync_to_restart;
        s.pub.term_source = noop;
        s.bytes = bytes_.get();
        s.offset = 0;
        cinfo.src = &s.pub;
    }
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
    d_->used = false;
    size_ = QSize(int(cinfo.image_width), int(cinfo.image_height));
    coefficientBytes_ = 0;
    if (jpeg_has_multiple_scans(&cinfo)) {
        // The whole image's coefficients, 64 of 2 bytes per 8 x 8 block of each component.
        const int maxH = std::max(1, cinfo.max_h_samp_factor), maxV = std::max(1, cinfo.max_v_samp_factor);
        for (int c = 0; c < cinfo.num_components; ++c) {
            const jpeg_component_info& comp = cinfo.comp_info[c];
            const int64_t w = roundUp(roundUp(int64_t(size_.width()) * comp.h_samp_factor, maxH), 8);
            const int64_t h = roundUp(roundUp(int64_t(size_.height()) * comp.v_samp_factor, maxV), 8);
            coefficientBytes_ += w * h * 128;
        }
    }
    return !size_.isEmpty();
}

QSize JpegImage::scaledSize(int eighths) const {
    eighths = std::clamp(eighths, 1, 8);
    return QSize(roundUp(int64_t(size_.width()) * eighths, 8), roundUp(int64_t(size_.height()) * eighths, 8));
}

qint64 JpegImage::decodeBytes(int eighths) const {
    const QSize out = scaledSize(eighths);
    return qint64(out.width()) * out.height() * 4 + coefficientBytes_;
}

QImage JpegImage::decode(int eighths, qint64 maxPixels) {
    if (d_->used && !readHeader()) return {};
    const QSize out = scaledSize(eighths);
    if (out.isEmpty() || qint64(out.width()) * out.height() > maxPixels) return {};
    QImage image = PixelBuffer::allocate(out, QImage::Format_RGB32);
    if (image.isNull()) return {};
    jpeg_decompress_struct& cinfo = d_->cinfo;
    d_->used = true;
    if (file_) file_->readingThrough();
    if (setjmp(d_->error.jump)) {
        jpeg_abort_decompress(&cinfo);
        return {};
    }
    cinfo.scale_num = unsigned(std::clamp(eighths, 1, 8));
    cinfo.scale_denom = 8;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // The bitmap's own byte order, so the library's conversion is the only one.
    cinfo.out_color_space = cmyk ? JCS_CMYK : (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB);
    jpeg_start_decompress(&cinfo);
    if (int(cinfo.output_width) != out.width() || int(cinfo.output_height) != out.height()) failed(j_common_ptr(&cinfo));
    JSAMPROW rows[rowsPerCall];
    while (cinfo.output_scanline < cinfo.output_height) {
        const int first = int(cinfo.output_scanline);
        const int count = std::min(rowsPerCall, out.height() - first);
        for (int i = 0; i < count; ++i) rows[i] = image.scanLine(first + i);
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(count)) == 0) break;
    }
    if (cmyk)
        for (int y = 0; y < out.height(); ++y) cmykToRgb32(image.scanLine(y), out.width(), cinfo.saw_Adobe_marker);
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&cinfo, &icc, &iccLength) && icc) {
        // A CMYK file's profile describes the inks, not the RGB made from them.
        if (!cmyk) image.setColorSpace(QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(icc), int(iccLength))));
        std::free(icc);
    }
    jpeg_abort_decompress(&cinfo);  // the rest of the file (trailing data) is not read
    return image;
}
