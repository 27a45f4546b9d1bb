// Any bytes as a CR2 or another TIFF-based RAW: the metadata walk and the preview searches
// must answer or give nothing.
#include "formats/RawExif.h"
#include "formats/RawPreview.h"
#include "formats/TiffPreviews.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)RawExif::read(source, QStringLiteral("fuzz.cr2"));
    (void)RawPreview::cr2(source);
    RawExif::Info info;
    (void)RawExif::jpegExif(source, info);
    (void)TiffPreviews::largest(source);
    return 0;
}
