// Any bytes as a CR2, another TIFF-based RAW, an ORF, a RW2, a RAF or a CRW: the metadata
// walk, the preview searches and the metadata copy must answer or give nothing.
#include "formats/EmbeddedPreviews.h"
#include "formats/RawExif.h"
#include "formats/RawPreview.h"
#include "formats/TiffMetadataCopy.h"
#include "formats/TiffPreviews.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)RawExif::read(source, QStringLiteral("fuzz.cr2"));
    (void)RawPreview::cr2(source);
    RawExif::Info info;
    (void)RawExif::jpegExif(source, info);
    (void)TiffPreviews::largest(source);
    (void)EmbeddedPreviews::largest(source);
    // With a head of the first bytes kept as they are, and with the header alone.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)TiffMetadataCopy::make(source, bytes.left(bytes.size() / 2));
    (void)TiffMetadataCopy::make(source, bytes.left(8));
    return 0;
}
