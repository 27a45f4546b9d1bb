// Any bytes as a CR3: box walks, the metadata blocks and the preview search.
#include "formats/RawExif.h"
#include "formats/RawPreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MemorySource source(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)RawExif::read(source, QStringLiteral("fuzz.cr3"));
    (void)RawPreview::cr3(source);
    return 0;
}
