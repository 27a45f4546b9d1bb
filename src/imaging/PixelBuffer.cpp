#include "imaging/PixelBuffer.h"

#include <cstdint>
#include <sys/mman.h>

namespace PixelBuffer {
namespace {

constexpr size_t hugePage = size_t(2) << 20;
// Below this a plain allocation faults in few enough pages.
constexpr qint64 smallestMapped = qint64(4) << 20;

struct Mapping {
    void* start;
    size_t length;
};

void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->start, mapping->length);
    delete mapping;
}

size_t roundUp(size_t value, size_t to) { return (value + to - 1) / to * to; }

}  // namespace

QImage allocate(QSize size, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0) return {};
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < smallestMapped || bytesPerLine > INT32_MAX) return QImage(size, format);
    // Mapped one huge page larger, then cut to a huge-page boundary at both ends.
    const size_t length = roundUp(size_t(bytes), hugePage);
    void* raw = ::mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return QImage(size, format);
    auto* base = static_cast<uchar*>(raw);
    auto* start = reinterpret_cast<uchar*>(roundUp(reinterpret_cast<uintptr_t>(base), hugePage));
    if (start > base) ::munmap(base, size_t(start - base));
    if (base + length + hugePage > start + length) ::munmap(start + length, size_t(base + length + hugePage - (start + length)));
    ::madvise(start, length, MADV_HUGEPAGE);  // advice only: without it, ordinary pages
    auto* mapping = new Mapping{start, length};
    QImage image(start, size.width(), size.height(), qsizetype(bytesPerLine), format, unmap, mapping);
    if (image.isNull()) unmap(mapping);  // Qt took no ownership
    return image;
}

}  // namespace PixelBuffer
