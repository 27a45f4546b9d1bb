/*
 * Reads the stored size, the EXIF and the XMP of a HEIF file's primary image through libheif,
 * without decoding its pixels. A file that cannot be read or has no primary image gives nothing at
 * all, while a missing metadata block only leaves its own field empty.
 */
#include "library/HeifMeta.h"
#include <QFile>
#include <libheif/heif.h>
#include <memory>

namespace HeifMeta {
namespace {

// Returns the first usable block of the type among at most eight. Blocks that are empty, larger
// than 64 MiB, of another content type or unreadable are passed over, and an empty array means
// none was left. A null contentType turns the content check off.
QByteArray metadata(const heif_image_handle* handle, const char* type, const char* contentType) {
    heif_item_id ids[8];
    const int count = heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids, 8);
    for (int i = 0; i < count; ++i) {
        if (contentType &&
            QByteArray(heif_image_handle_get_metadata_content_type(handle, ids[i])) != contentType)
            continue;
        const size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
        if (size == 0 || size > 64 * 1024 * 1024) continue;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(handle, ids[i], data.data()).code == heif_error_Ok)
            return data;
    }
    return {};
}

}  // namespace

std::optional<Info> read(const QString& path) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> ctx(heif_context_alloc(),
                                                                    &heif_context_free);
    if (!ctx) return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    if (heif_context_read_from_file(ctx.get(), file.constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &raw).code != heif_error_Ok)
        return std::nullopt;
    // Declared after the context, so it is released before it.
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        raw, &heif_image_handle_release);
    Info info;
    // These are the sizes before the container's own rotation or cropping is applied.
    info.width = heif_image_handle_get_ispe_width(handle.get());
    info.height = heif_image_handle_get_ispe_height(handle.get());
    // The EXIF item starts with the 32-bit offset of the TIFF header after it.
    const QByteArray exif = metadata(handle.get(), "Exif", nullptr);
    if (exif.size() > 4) {
        const quint32 skip = (quint32(uchar(exif[0])) << 24) | (quint32(uchar(exif[1])) << 16) |
                             (quint32(uchar(exif[2])) << 8) | quint32(uchar(exif[3]));
        // The offset counts from the end of its own four bytes: a value of 6 puts the TIFF header
        // at byte 10. An offset that reaches the end of the block or beyond leaves the field
        // empty.
        if (skip < quint32(exif.size() - 4)) info.exif = exif.mid(4 + skip);
    }
    info.xmp = metadata(handle.get(), "mime", "application/rdf+xml");
    return info;
}

}  // namespace HeifMeta
