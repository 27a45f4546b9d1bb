#include "selftest/SelfTest.h"
#include <cstdio>

namespace SelfTest {
bool run() {
    // The groups are called here in order as they are built.
    if (failures == 0) {
        std::fputs("\nAll checks passed\n", stdout);
    } else {
        std::fprintf(stdout, "\n%lld check(s) failed\n", static_cast<long long>(failures));
    }
    std::fflush(stdout);
    return failures == 0;
}
}  // namespace SelfTest
