#include "TestFolder.h"
#include "browser/PipelineServices.h"
#include <gtest/gtest.h>

// A GIF or a photo shown before the folder's metadata has arrived (the program opened
// straight into the full view) still lists its size among its details.
TEST(PipelineServices, DetailsShownBeforeTheMetadataArrivedHoldTheSize) {
    struct Case {
        const char* sample;
        MediaKind kind;
    };
    const Case cases[] = {{"other/animated_40frames.gif", MediaKind::gif},
                          {"jpeg/o1_Google_Pixel8Pro_subsec_offset_8x8.jpg", MediaKind::jpeg}};
    const FullViewServices services = pipelineServices(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        const PhotoRef photo = makePhoto(sample(c.sample), c.kind, 1, 0);
        ASSERT_FALSE(photo->metaLoaded);
        bool dimensions = false;
        for (const auto& [name, value] : services.details(photo))
            if (name == QStringLiteral("Dimensions")) dimensions = value.contains(QStringLiteral(" × "));
        EXPECT_TRUE(dimensions);
    }
}
