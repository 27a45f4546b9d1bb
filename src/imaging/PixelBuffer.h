#pragma once
#include <QImage>
#include <QSize>

// Bitmaps for decoded photos. A large one is mapped on its own, aligned to 2 MB and marked for
// the kernel's huge pages: a 24-megapixel bitmap then costs a few dozen page faults instead of
// tens of thousands, which on a virtual machine take longer than the decode itself. Small ones,
// and any the kernel refuses, are plain QImages. Any thread; a null image when memory is short.
namespace PixelBuffer {

QImage allocate(QSize size, QImage::Format format);

}  // namespace PixelBuffer
