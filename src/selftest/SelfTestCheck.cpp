/*
 * Builds each verdict line whole before a single fwrite, and raises the shared failure count that
 * run() turns into its result.
 */
#include "selftest/SelfTest.h"
#include <cstdio>

namespace SelfTest {
std::int64_t failures = 0;

void check(bool passed, const QString& sentence) {
    const QByteArray line = (passed ? QByteArray("PASS  ") : QByteArray("FAIL  ")) +
                            sentence.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    if (!passed) ++failures;
}
}  // namespace SelfTest
