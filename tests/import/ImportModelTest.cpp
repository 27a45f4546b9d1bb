#include "import/ImportModel.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <gtest/gtest.h>

TEST(SourceFile, KeyRoundsHalvesAwayFromZero) {
    const std::tuple<double, const char*> cases[] = {
        {100.5, "img_0001.cr3|4096|101"}, {-0.5, "img_0001.cr3|4096|-1"},
        {100.4999, "img_0001.cr3|4096|100"}, {-1.4, "img_0001.cr3|4096|-1"}};
    for (const auto& [modified, key] : cases) {
        SourceFile f{"/card/DCIM/100/IMG_0001.CR3", "DCIM/100/IMG_0001.CR3", 4096, modified, {}};
        EXPECT_EQ(f.key(), key) << modified;
    }
    SourceFile unknown{"/card/A.JPG", "A.JPG"};
    EXPECT_EQ(unknown.key().split('|').size(), 3);
    EXPECT_EQ(unknown.key(), "a.jpg|0|-62135596800");
    SourceFile other{"/card/DCIM/101/IMG_0001.CR3", "DCIM/101/IMG_0001.CR3", 4096, 100.5, {}};
    EXPECT_EQ(other.key(), SourceFile({"/x/IMG_0001.CR3", "IMG_0001.CR3", 4096, 100.5, {}}).key());
}

TEST(ImportPlan, DerivedIndexLists) {
    ImportPlan p;
    p.files.resize(5);
    EXPECT_TRUE(p.newIndices().empty());
    EXPECT_EQ(p.doneIndices(), (std::vector<int>{0, 1, 2, 3, 4}));

    ImportTarget main, backup;
    main.names = {{0, "a"}, {2, "c"}};
    main.present = {1, 3};
    main.renamed = 1;
    backup.names = {{0, "a"}, {1, "b"}, {3, "d"}};
    backup.present = {2};
    backup.renamed = 3;
    p.targets = {main};
    EXPECT_EQ(p.backupCatchUp(), 0);
    // File 4 has no name anywhere and the main destination does not have it: it is
    // neither new nor imported earlier.
    EXPECT_EQ(p.newIndices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(p.doneIndices(), (std::vector<int>{1, 3}));
    EXPECT_EQ(p.unnamedIndices(), (std::vector<int>{4}));
    p.targets = {main, backup};
    EXPECT_EQ(p.newIndices(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(p.doneIndices().empty());
    EXPECT_EQ(p.backupCatchUp(), 2);
    EXPECT_EQ(p.renamedCount(), 3);
    EXPECT_EQ(p.unnamedIndices(), (std::vector<int>{4}));
}

TEST(VolumeName, NamesTheDriveOfAFolderNotMadeYet) {
    TestFolder dir;
    FakeVolumes fake;
    dir.mkdir("ssd");
    fake.add(dir.file("ssd"), "Backup SSD");
    EXPECT_EQ(volumeName(dir.file("ssd/Weddings 2026/Job")), "Backup SSD");
    EXPECT_EQ(volumeName(dir.path()), "this computer");
}

// Every file is new, imported earlier or left out, in exactly one of the three, and a file
// left out says why: the destination's reason, or its name that isn't text.
TEST(ImportPlan, EveryFileIsNewImportedEarlierOrLeftOut) {
    ImportPlan p;
    p.files.resize(5);
    p.files[4].unreadableRelative = "B\xff.JPG";
    ImportTarget main, backup;
    main.names = {{0, "a"}};
    main.present = {1};
    main.unnamed = {{2, {LeftOut::letterCase, "not copied (case)"}}, {3, {LeftOut::noFreeName, "not copied (full)"}}};
    backup.names = {{0, "a"}, {3, "d"}};
    backup.present = {1};
    backup.unnamed = {{2, {LeftOut::noFreeName, "not copied (full)"}}};
    p.targets = {main, backup};
    EXPECT_EQ(p.freshIndices(), (std::vector<int>{0}));
    EXPECT_EQ(p.doneIndices(), (std::vector<int>{1}));
    const auto leftOut = p.leftOut();
    ASSERT_EQ(leftOut.size(), 3u);
    EXPECT_EQ(leftOut[0], (std::pair<int, LeftOut>{2, {LeftOut::letterCase, "not copied (case)"}}));  // the main's reason
    EXPECT_EQ(leftOut[1].first, 3);  // the backup gets it, the main can't
    EXPECT_EQ(leftOut[2], (std::pair<int, LeftOut>{4, {LeftOut::nameNotText, "not copied (its name isn't valid UTF-8 text)"}}));
}
