/*
 * Checks how paths and drives are worded for the user and whether a destination counts as
 * internal. The fixture sets up one fake volume inside a test folder; other paths in that folder
 * lie on no fake volume and read as “this computer”. Many paths here don't exist, since a
 * destination may be named before it is made or after its drive is gone.
 */
#include "importwindow/DrivePaths.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <gtest/gtest.h>

namespace {
// gtest builds a new fixture for each test, so volumes and fstab entries are set up again and
// tests don't build on one another.
struct Drives : ::testing::Test {
    TestFolder dir;
    FakeVolumes fake;
    void SetUp() override {
        dir.mkdir("card/DCIM/100CANON");
        fake.add(dir.file("card"), "EOS_DIGITAL");
    }
};
}  // namespace

TEST_F(Drives, FriendlyPathReadsAsAPersonWould) {
    // Passed in, so the result doesn't depend on the account running the test. Paths are tidied
    // before the comparison: /home/alice/../alice/x becomes /home/alice/x, and without the home
    // part x.
    const QString home = "/home/alice";
    const struct {
        QString path, shown;
    } cases[] = {
        {"/home/alice/Pictures/2026", "Pictures › 2026"},
        {"/home/alice//Pictures//2026/", "Pictures › 2026"},
        {"/home/alice/../alice/x", "x"},
        {"/home/alice", "home › alice"},     // the home folder itself shows whole
        {"/Home/alice/x", "Home › alice › x"},  // compared exactly
        {"/srv/photos", "srv › photos"},
        {"/", "this computer"},
        {dir.file("card/DCIM/100CANON"), "DCIM › 100CANON"},  // the path inside the drive
        {dir.file("card"), "EOS_DIGITAL"},                    // a drive's root: its name
        {dir.file("card/DCIM/new/not-made"), "DCIM › new › not-made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(DrivePaths::friendlyPath(c.path, home), c.shown);
    }
}

TEST_F(Drives, AnUnpluggedDriveIsNamedByItsMountFolder) {
    // This path fits none of the /media, /run/media or /mnt layouts below, so its mount folder has
    // to come from this entry.
    fake.setFstab({"/srv/photo backup"});
    const struct {
        QString path, name;
    } cases[] = {
        {"/media/root/GONE/Photos", "GONE"},  // /media/<user>/<label>
        {"/media/GONE/Photos", "GONE"},       // /media/<label>
        {"/run/media/root/SSD/2026", "SSD"},
        {"/mnt/backup/Photos", "backup"},
        {"/srv/photo backup/2026", "photo backup"},
        {dir.file("card/DCIM"), "EOS_DIGITAL"},    // connected: the volume's name
        {dir.file("not-made-yet"), "this computer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(DrivePaths::destinationDriveName(c.path), c.name);
    }
}

TEST_F(Drives, DriveNamesMarkABackupOnADriveOfTheSameName) {
    auto planFor = [](const QStringList& bases) {
        ImportPlan p;
        for (const QString& b : bases) p.targets.push_back({b, b + "/Job", {}, {}, 0, 0, {}});
        return p;
    };
    // Neither folder is on the fake volume, so the names are equal and the second is marked. Names
    // that already differ, as in the next check, stay unmarked.
    EXPECT_EQ(DrivePaths::driveNames(planFor({dir.file("a"), dir.file("b")})),
              QStringList({"this computer", "this computer (backup)"}));
    EXPECT_EQ(DrivePaths::driveNames(planFor({dir.file("a"), dir.file("card/x")})), QStringList({"this computer", "EOS_DIGITAL"}));
    EXPECT_EQ(DrivePaths::driveNames(planFor({dir.file("a")})), QStringList({"this computer"}));
    EXPECT_TRUE(DrivePaths::driveNames(planFor({})).isEmpty());
}

TEST_F(Drives, InternalUnlessTheDriveSaysOtherwise) {
    EXPECT_TRUE(DrivePaths::isInternal(dir.file("not/made")));
    EXPECT_FALSE(DrivePaths::isInternal(dir.file("card/DCIM/not-made")));  // judged by its drive
    auto& unknown = fake.add(dir.mkdir("net"), "Net");
    // A drive that doesn't say whether it is internal counts as internal.
    unknown.internal.reset();
    EXPECT_TRUE(DrivePaths::isInternal(dir.file("net")));
}
