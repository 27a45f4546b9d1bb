// A real card: an ext4 image labelled EOS_DIGITAL, loop-mounted. Needs root.
#include "import/CardScanner.h"
#include "import/Cards.h"
#include "import/ImportEngine.h"
#include "import/ImportPlanner.h"
#include "platform/MountWatcher.h"
#include "platform/Volumes.h"
#include "ImportFixtures.h"
#include "LoopVolume.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
// Where the file's first block lies on its device, from the file system's extent map.
std::optional<std::int64_t> physicalOffset(const QString& path) {
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
    if (fd < 0) return std::nullopt;
    alignas(fiemap) char buf[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
    auto* map = reinterpret_cast<fiemap*>(buf);
    map->fm_length = ~0ULL;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 1;
    const int rc = ::ioctl(fd, FS_IOC_FIEMAP, map);
    ::close(fd);
    if (rc != 0 || map->fm_mapped_extents < 1) return std::nullopt;
    return std::int64_t(map->fm_extents[0].fe_physical);
}

// Changes one byte on the device itself, past the file system and its page cache. The
// kernel refuses writes to a mounted block device, so the byte is changed in the image
// file behind the loop device, which is where the loop device reads from.
bool flipOnDevice(const QString& image, std::int64_t offset) {
    const int fd = ::open(image.toUtf8().constData(), O_RDWR | O_DIRECT | O_SYNC);
    if (fd < 0) {
        ADD_FAILURE() << "open " << image.toStdString() << ": " << strerror(errno);
        return false;
    }
    void* block = nullptr;
    if (::posix_memalign(&block, 4096, 4096) != 0) return false;
    bool ok = ::pread(fd, block, 4096, offset) == 4096;
    if (!ok) ADD_FAILURE() << "pread at " << offset << ": " << strerror(errno);
    static_cast<unsigned char*>(block)[100] ^= 0xFF;
    ok = ok && ::pwrite(fd, block, 4096, offset) == 4096;
    if (!ok) ADD_FAILURE() << "pwrite at " << offset << ": " << strerror(errno);
    ::free(block);
    ::close(fd);
    return ok;
}
}  // namespace

TEST(LoopCard, FoundImportedReadBackFromTheDeviceAndEjected) {
    if (::geteuid() != 0) GTEST_SKIP() << "loop-mounting a card needs root";
    TestFolder dir;
    writeFile(dir, "content/DCIM/100EOSR5/IMG_0001.CR3", 300000, 1);
    writeFile(dir, "content/DCIM/100EOSR5/IMG_0002.JPG", 90000, 2);
    writeFile(dir, "content/MISC/info.txt", 10, 3);
    dir.mkdir("dest-content");
    MountWatcher watcher;
    QSignalSpy mounted(&watcher, &MountWatcher::mounted);
    LoopVolume card, dest;
    ASSERT_TRUE(card.make(dir.file("card.img"), "EOS_DIGITAL", dir.file("content"), dir.file("card")));
    ASSERT_TRUE(dest.make(dir.file("dest.img"), "DEST", dir.file("dest-content"), dir.file("dest")));
    // Probed afresh: blkid's cache keeps what an earlier image on the same loop device held.
    const QString uuid = runTool("blkid", {"-p", "-s", "UUID", "-o", "value", card.device});

    EXPECT_TRUE(mounted.wait(3000) || mounted.count() > 0);
    QStringList seen;
    for (const auto& args : mounted) seen << args.at(0).toString();
    EXPECT_TRUE(seen.contains(dir.file("card"))) << seen.join(", ").toStdString();

    Cards::forgetAll();
    const auto cards = Cards::mounted();
    const auto found = std::find_if(cards.begin(), cards.end(), [&](auto& c) { return c.root == dir.file("card"); });
    ASSERT_NE(found, cards.end());
    EXPECT_EQ(found->name, "EOS_DIGITAL");
    EXPECT_EQ(found->volumeID, uuid);
    EXPECT_FALSE(uuid.isEmpty());
    EXPECT_TRUE(Cards::isOnCard(dir.file("card/DCIM/100EOSR5")));
    EXPECT_FALSE(Cards::isOnCard(dir.file("dest")));  // a loop volume without DCIM
    EXPECT_EQ(volumeName(dir.file("dest/Job")), "DEST");

    const ImportPlan plan = ImportPlanner::plan(*found, CardScanner::scan(*found), "Job", {dir.file("dest")});
    ASSERT_EQ(plan.newIndices().size(), 2u);
    ImportEngine engine(plan);
    bool changedOnDevice = false, cacheStillOld = false;
    engine.hooks.afterWrite = [&](int i, const QString& temp, int attempt) {
        if (i != 0 || attempt != 1) return;
        // The copy's pages are still cached as written: only a read from the device
        // can see this change.
        const auto offset = physicalOffset(temp);
        ASSERT_TRUE(offset) << temp.toStdString();
        changedOnDevice = flipOnDevice(dest.image, *offset);
        // A read through the page cache still sees the bytes as they were written.
        cacheStillOld = readAll(temp) == seeded(300000, 1);
    };
    const auto result = engine.run([](const ImportEngine::Event&) {});
    ASSERT_TRUE(changedOnDevice);
    EXPECT_TRUE(cacheStillOld);
    EXPECT_EQ(result.retried, 1);  // the first read-back saw the device's byte
    EXPECT_EQ(result.copied.size(), 2u);
    EXPECT_TRUE(result.failed.empty());

    QSignalSpy unmounted(&watcher, &MountWatcher::unmounted);
    EXPECT_EQ(Volumes::eject(dir.file("card")), QString());
    EXPECT_FALSE(QFileInfo::exists(dir.file("card/DCIM")));
    EXPECT_TRUE(unmounted.wait(3000) || unmounted.count() > 0);
    // The loop device was detached with it. Another test may have taken the same device
    // since, so what counts is that it no longer reads from this card's image. Where udev
    // still holds the device after the unmount, the kernel lets go of it a moment later,
    // once udev closes it.
    const QString backingFile = "/sys/block/" + QFileInfo(card.device).fileName() + "/loop/backing_file";
    auto backs = [&] {
        QFile backing(backingFile);
        return backing.open(QIODevice::ReadOnly) ? QString::fromUtf8(backing.readAll()).trimmed() : QString();
    };
    const QString image = QFileInfo(card.image).canonicalFilePath();
    QElapsedTimer waited;
    waited.start();
    while (backs() == image && waited.elapsed() < 5000) QThread::msleep(20);
    EXPECT_NE(backs(), image);
}

TEST(LoopCard, ACardMountedWhereAStickWasIsTestedAfresh) {
    if (::geteuid() != 0) GTEST_SKIP() << "loop-mounting a card needs root";
    TestFolder dir;
    writeFile(dir, "stick/photos/IMG_0001.JPG", 1000, 1);
    writeFile(dir, "card/DCIM/100EOSR5/IMG_0001.JPG", 1000, 2);
    const QString at = dir.file("mounted");
    std::optional<MountInstance> first;
    {
        LoopVolume stick;
        ASSERT_TRUE(stick.make(dir.file("stick.img"), "STICK", dir.file("stick"), at));
        Cards::forgetAll();
        EXPECT_FALSE(Cards::isOnCard(at + "/photos"));
        first = Volumes::mountOf(at);
    }  // unmounted and detached: the loop device and the mount ID are free again
    LoopVolume card;
    ASSERT_TRUE(card.make(dir.file("card.img"), "EOS_DIGITAL", dir.file("card"), at));
    const auto second = Volumes::mountOf(at);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(Cards::isOnCard(at + "/DCIM"));  // nobody emptied the cache
}
