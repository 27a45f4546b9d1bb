/*
 * Checks the size text from ByteCount::file: units step by 1000, and rounding can reach the next
 * one, as 999500 bytes would round to 1000 KB and so reads 1 MB.
 */
#include "library/ByteCount.h"
#include <gtest/gtest.h>

TEST(ByteCount, FileStyle) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "Zero KB"},          {1, "1 byte"},          {999, "999 bytes"},
        {1000, "1 KB"},          {1499, "1 KB"},         {1500, "2 KB"},
        {999499, "999 KB"},      {999500, "1 MB"},       {2500000, "2.5 MB"},
        {2000000, "2 MB"},       {9350000, "9.4 MB"},    {1400000000, "1.4 GB"},
        {1234567890, "1.23 GB"}, {268435456, "268.4 MB"}, {2305843009213693951, "2.31 EB"},
        {-2500000, "-2.5 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ByteCount::file(bytes), text) << bytes;
}
