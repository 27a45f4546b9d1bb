/*
 * Sends a failing check between two passing ones through SelfTest::check and compares the exact
 * bytes printed, including UTF-8.
 */
#include "selftest/SelfTest.h"
#include <gtest/gtest.h>

TEST(SelfTestOutput, LinesAndFailureCount) {
    const auto before = SelfTest::failures;
    testing::internal::CaptureStdout();
    SelfTest::check(true, QString::fromUtf8("keeps the caf\xC3\xA9 name"));
    SelfTest::check(false, "never overwrites files");
    SelfTest::check(true, "goes on after a failure");
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "PASS  keeps the caf\xC3\xA9 name\nFAIL  never overwrites files\nPASS  goes on after a failure\n");
    // The counter belongs to the whole process, so only its growth is compared.
    EXPECT_EQ(SelfTest::failures, before + 1);
}
