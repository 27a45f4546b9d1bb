#include "formats/VideoProbe.h"
#include "platform/CodecModule.h"
#include "TestFolder.h"
#include <gtest/gtest.h>

namespace {
constexpr int32_t one = 1 << 16;  // 1.0 in the matrix's 16.16 fixed point
}

// Display matrices as cameras and FFmpeg write them (a, b, c, d of the 2 x 2 part), and the
// clockwise turn each asks for.
TEST(VideoProbe, ClockwiseRotationOfDisplayMatrices) {
    struct Case {
        int32_t a, b, c, d;
        int clockwise;
    };
    const Case cases[] = {
        {one, 0, 0, one, 0},
        {0, one, -one, 0, 90},     // a phone held upright
        {-one, 0, 0, -one, 180},
        {0, -one, one, 0, 270},
        {2 * one, 0, 0, 2 * one, 0},  // scaled, not turned
        {-one, 0, 0, one, 180},      // mirrored: the nearest turn of the first column
        {1143, one, -one, 1143, 90},  // a degree off a quarter turn
        {0, 0, 0, 0, 0},              // degenerate: no turn
    };
    for (const Case& c : cases) {
        const int32_t matrix[9] = {c.a, c.b, 0, c.c, c.d, 0, 0, 0, 1 << 30};
        EXPECT_EQ(VideoProbe::clockwiseRotation(matrix), c.clockwise) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
    EXPECT_EQ(VideoProbe::clockwiseRotation(nullptr), 0);
}

// The container is read in the codec module, which is loaded for it and not before.
TEST(VideoProbe, ReadsTheContainerThroughTheCodecModule) {
    const auto info = VideoProbe::probe(sample("video/Apple_iPhone6_portrait_rot90.mov"));
    EXPECT_TRUE(CodecModule::isLoaded());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rotation, 90);
    EXPECT_EQ(info->width, 320);  // 568 x 320 stored, stood upright
    EXPECT_EQ(info->height, 568);
    ASSERT_TRUE(info->duration);
    EXPECT_NEAR(*info->duration, 4.0, 0.05);
    ASSERT_TRUE(info->creationTime);
    EXPECT_GT(*info->creationTime, 1.5e9);
}
