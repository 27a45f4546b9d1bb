/*
 * Checks how mount tables are parsed and how paths are matched to volumes. The MountInfo tests
 * pass literal text to the parsers, so they don't depend on the machine. The first Volumes test
 * reads the real mount table, while the later ones declare a FakeVolumes, whose entries the static
 * Volumes calls then answer from. That object must therefore exist before the first driveConnected
 * call of a test.
 */
#include "platform/MountInfo.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <gtest/gtest.h>

TEST(MountInfo, ParsesLinesWithEscapesAndOptionalFields) {
    const QByteArray text =
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "46 28 7:0 / /media/me/EOS\\040DIGITAL rw,nosuid shared:5 master:1 - vfat /dev/loop0 rw\n"
        "50 28 0:50 /sub /srv/bind rw - ext4 /dev/vda rw\n"
        "garbage line\n";
    const auto e = MountInfo::parse(text);
    // Four lines give three entries, because the garbage line is dropped without failing the whole
    // parse.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].mountPoint, "/");
    EXPECT_EQ(e[0].major, 254u);
    EXPECT_EQ(e[1].mountId, 46);
    EXPECT_EQ(e[1].mountPoint, "/media/me/EOS DIGITAL");
    // The number of optional fields varies: none in the first line, two here (shared:5 and
    // master:1). The type and source are therefore found after the lone hyphen, not at a fixed
    // column.
    EXPECT_EQ(e[1].fsType, "vfat");
    EXPECT_EQ(e[1].source, "/dev/loop0");
    EXPECT_EQ(e[1].minor, 0u);
    EXPECT_EQ(e[2].fsRoot, "/sub");
}

TEST(Volumes, RealTableHasTheRootFileSystemHidden) {
    const auto all = Volumes::all();
    // These checks run on whatever machine hosts the test, so they rely only on what a Linux
    // system has, such as a mount at "/".
    const auto root = std::find_if(all.begin(), all.end(), [](auto& v) { return v.root == "/"; });
    ASSERT_NE(root, all.end());
    EXPECT_TRUE(root->rootFileSystem);
    EXPECT_TRUE(root->hidden);
    EXPECT_EQ(root->name, "this computer");
    for (const auto& v : all) {
        if (v.root.startsWith("/proc") || v.root.startsWith("/sys") || v.fsType == "tmpfs")
            EXPECT_TRUE(v.hidden) << v.root.toStdString();
    }
    const auto here = Volumes::holding(QDir::tempPath());
    ASSERT_TRUE(here);
    const auto mount = Volumes::mountOf(QDir::tempPath());
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->root, here->root);
    EXPECT_EQ(*mount, here->instance());
    EXPECT_FALSE(Volumes::holding("/no/such/path"));
}

TEST(Paths, ExistingAncestorWalksUpToWhatExists) {
    TestFolder dir;
    // Neither a nor b exists, so the walk climbs two levels.
    EXPECT_EQ(existingAncestor(dir.path() + "/a/b"), dir.path());
    EXPECT_EQ(existingAncestor(dir.path()), dir.path());
    EXPECT_EQ(existingAncestor("/no-such-root-folder/x/y"), "/");
}

TEST(Volumes, UnpluggedDriveIsNotConnected) {
    TestFolder dir;
    FakeVolumes fake;
    // Only paths below the usual mount folders can belong to a drive that is unplugged.
    EXPECT_TRUE(Volumes::driveConnected(dir.path() + "/Weddings"));
    EXPECT_FALSE(Volumes::driveConnected("/media/someone/Backup SSD/Weddings"));
    EXPECT_FALSE(Volumes::driveConnected("/mnt/quillmoor-no-such-drive"));
    EXPECT_FALSE(Volumes::driveConnected("/run/media/someone/SSD"));
}

TEST(MountInfo, FstabNamesTheMountPointsOfFileSystems) {
    const QByteArray text =
        "# <file system> <mount point> <type> <options> <dump> <pass>\n"
        "UUID=1 /               ext4    errors=remount-ro 0 1\n"
        "UUID=2 none            swap    sw              0 0\n"
        "LABEL=Backup\t/srv/photo\\040backup  ext4 noauto,nofail 0 2\n"
        "   \n"
        "/dev/sdc1 /mnt/usb/ vfat noauto 0 0\n"
        "tmpfs /tmp tmpfs defaults 0 0\n";
    // Results keep the order of the table. The comment, the blank line, the root entry and the
    // swap line with "none" drop out, \040 becomes a space, and /mnt/usb/ loses its trailing
    // slash.
    EXPECT_EQ(MountInfo::fstabMountPoints(text), QStringList({"/srv/photo backup", "/mnt/usb", "/tmp"}));
}

TEST(Volumes, FstabDriveIsConnectedOnlyWhileMounted) {
    TestFolder dir;
    FakeVolumes fake;
    dir.mkdir("backup/Photos");
    fake.setFstab({"/srv/quillmoor-no-such-drive", dir.file("backup")});
    // Listed but not mounted: its empty folder lies on the system disk.
    EXPECT_FALSE(Volumes::driveConnected("/srv/quillmoor-no-such-drive/Photos"));
    EXPECT_FALSE(Volumes::driveConnected(dir.file("backup/Photos/2026")));
    // The folder and its fstab entry stay as they were; being mounted is all that turns the answer
    // to true.
    fake.add(dir.file("backup"), "Backup");
    EXPECT_TRUE(Volumes::driveConnected(dir.file("backup/Photos/2026")));
    EXPECT_TRUE(Volumes::driveConnected(dir.file("backup")));
    // Paths under no listed mount point keep the other rules.
    EXPECT_TRUE(Volumes::driveConnected(dir.file("elsewhere")));
    EXPECT_FALSE(Volumes::driveConnected("/mnt/quillmoor-no-such-drive/x"));
}
