#include "formats/ByteSource.h"
#include "formats/RawPreview.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestGroups.h"

namespace SelfTest {
void rawPreviewChecks() {
    // A file of nothing but zeros is neither container; the readers must say so quietly.
    const MemorySource zeros(QByteArray(100, '\0'));
    check(!RawPreview::cr2(zeros).has_value(), "CR2 reader ignores a broken file");
    check(!RawPreview::cr3(zeros).has_value(), "CR3 reader ignores a broken file");
}
}  // namespace SelfTest
