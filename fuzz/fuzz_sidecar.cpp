// Any bytes as a sidecar: read for its tag, and tagged, as a hostile or broken file would be.
// An edit that succeeds must give text that reads back with the new tag.
#include "library/SidecarEncoding.h"
#include "library/XmpStore.h"

#include <QByteArray>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const XmpStore::LabelMap labels{{"red", 2}, {"green", 5}};
    (void)XmpStore::parse(SidecarEncoding::forReading(bytes), labels);
    const auto decoded = SidecarEncoding::forEditing(bytes, nullptr);
    if (!decoded) return 0;
    const auto edited = XmpStore::tagEdit(5, QStringLiteral("Green & \"<'x'>\""), decoded->text);
    if (!edited) return 0;
    if (XmpStore::parse(*edited, labels) != 5) std::abort();
    (void)decoded->encoding.encode(*edited);
    return 0;
}
