#include "platform/CodecModule.h"
#include "platform/EmbeddedModule.h"
#include "platform/Exiv2Module.h"
#include <gtest/gtest.h>
#include <algorithm>

// Both modules the program carries load in one process, each answering for its own entry
// points only: a second module must not be taken for the first.
TEST(EmbeddedModule, TheProgramsModulesLoadSideBySide) {
    EXPECT_FALSE(Exiv2Module::isLoaded());
    EXPECT_FALSE(CodecModule::isLoaded());
    EXPECT_NE(CodecModule::entry("quillmoor_video_probe_v1"), nullptr);
    EXPECT_NE(Exiv2Module::entry("quillmoor_image_metadata_v1"), nullptr);
    EXPECT_TRUE(Exiv2Module::isLoaded());
    EXPECT_TRUE(CodecModule::isLoaded());
    EXPECT_EQ(Exiv2Module::entry("quillmoor_video_probe_v1"), nullptr);
    EXPECT_EQ(CodecModule::entry("quillmoor_image_metadata_v1"), nullptr);
}

// Bytes that are no module: one line on standard error, then no entry point, and no second try.
TEST(EmbeddedModule, ABrokenModuleIsReportedOnceAndOffersNothing) {
    static const unsigned char bytes[] = "not a shared object";
    EmbeddedModule broken("test module", "nothing works", "quillmoor-test", bytes, bytes + sizeof bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(broken.entry("anything"), nullptr);
    EXPECT_EQ(broken.entry("anything"), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(broken.isLoaded());
    EXPECT_EQ(said.rfind("quillmoor: the test module could not be loaded (dlopen: ", 0), 0u) << said;
    EXPECT_TRUE(said.ends_with("): nothing works\n")) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}
