// Any bytes as a CR2: the metadata walk and the preview search must answer or give nothing.
#include "formats/RawExif.h"
#include "formats/RawPreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)RawExif::read(source, QStringLiteral("fuzz.cr2"));
    (void)RawPreview::cr2(source);
    RawExif::Info info;
    (void)RawExif::jpegExif(source, info);
    return 0;
}
