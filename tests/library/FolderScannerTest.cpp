/*
 * Tests listing a folder's photos and watching a folder for changes, both on real temporary
 * folders. Listing returns its result directly. The watcher reports through a callback, after a
 * quiet period and while the event loop runs, so its tests wait with QTest::qWait and count the
 * calls.
 */
#include "library/FolderScanner.h"
#include "library/FolderWatcher.h"
#include "TestFolder.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <memory>

namespace {
QStringList listedNames(const QString& folder) {
    QStringList out;
    // A folder that cannot be listed gives an empty result here, just like an empty one; the test
    // for missing folders therefore calls list() itself.
    if (auto items = FolderScanner::list(folder))
        for (auto& p : *items) out << p->name;
    // Sorted because the order in which a directory yields its entries is not fixed.
    out.sort();
    return out;
}
}  // namespace

TEST(FolderScanner, ListsOnlySupportedRegularFiles) {
    TestFolder dir;
    dir.write("IMG_0001.CR3", "raw");
    dir.write("IMG_0001.JPG", "jpeg!");
    dir.write("IMG_0001.xmp");
    dir.write("notes.txt");
    dir.write(".DS_Store");
    dir.write(".hidden.jpg");
    dir.mkdir("Trip.jpg");
    dir.write("sub/inside.jpg");
    dir.write("A.Jpeg");
    // A link with a photo's extension whose target does not exist: the name alone must not get it
    // listed.
    QFile::link(dir.file("missing.jpg"), dir.file("broken.jpg"));
    EXPECT_EQ(listedNames(dir.path()), QStringList({"A.Jpeg", "IMG_0001.CR3", "IMG_0001.JPG"}));

    auto items = *FolderScanner::list(dir.path());
    for (auto& p : items) {
        if (p->name == "IMG_0001.JPG") {
            EXPECT_EQ(p->fileSize, 5);
            EXPECT_EQ(p->kind, MediaKind::jpeg);
            EXPECT_EQ(p->path, dir.file("IMG_0001.JPG"));
            EXPECT_GT(p->modified, 1e9);
        }
    }
}

TEST(FolderScanner, MissingOrUnreadableFolder) {
    int err = 0;
    EXPECT_FALSE(FolderScanner::list("/nonexistent/folder", &err));
    EXPECT_EQ(err, ENOENT);
    TestFolder dir;
    // An empty folder gives a list without entries, not the missing value that stands for failure.
    EXPECT_TRUE(FolderScanner::list(dir.path())->empty());
}

TEST(FolderScanner, NameThatIsNotUtf8IsLeftOut) {
    TestFolder dir;
    dir.write("good.jpg");
    // The guard below keeps a raw pointer into these bytes. Locals are destroyed in reverse order,
    // so the file is unlinked while the bytes still exist and before the folder is removed.
    const QByteArray bad = dir.path().toUtf8() + "/bad\xff\xfe.jpg";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Qt cannot name this file to remove it with the folder: it goes by its bytes.
    const std::unique_ptr<const char, void (*)(const char*)> removed(bad.constData(), [](const char* p) { ::unlink(p); });
    EXPECT_EQ(listedNames(dir.path()), QStringList({"good.jpg"}));
}

namespace {
// Runs the event loop until the callback count reaches `want` or the time runs out.
void waitFor(const int& count, int want, int ms) {
    // The count is taken by reference, so calls made by the event loop during qWait are seen by
    // the loop's condition.
    QElapsedTimer t;
    t.start();
    while (count < want && t.elapsed() < ms) QTest::qWait(20);
}
}  // namespace

TEST(FolderWatcher, BurstGivesOneCallbackAfterQuietPeriod) {
    TestFolder dir;
    FolderWatcher watcher;
    int calls = 0;
    watcher.watch(dir.path(), [&] { ++calls; });
    ASSERT_TRUE(watcher.isWatching());
    for (int i = 0; i < 10; ++i) dir.write(QString("f%1.jpg").arg(i));
    waitFor(calls, 1, 3000);
    // Waiting past another full quiet period gives a second, unwanted callback time to arrive.
    QTest::qWait(FolderWatcher::quietMs + 200);
    EXPECT_EQ(calls, 1);
}

TEST(FolderWatcher, StopCancelsAndSecondWatchReplacesFirst) {
    TestFolder a, b;
    FolderWatcher watcher;
    int calls = 0;
    watcher.watch(a.path(), [&] { ++calls; });
    a.write("x.jpg");
    // Gives the change time to be noticed, so that stop() has a pending callback to cancel.
    QTest::qWait(100);
    watcher.stop();
    QTest::qWait(FolderWatcher::quietMs + 300);
    EXPECT_EQ(calls, 0);

    watcher.watch(a.path(), [&] { ++calls; });
    // Adding 100 where the other callback adds 1 makes the total tell which of them ran.
    watcher.watch(b.path(), [&] { calls += 100; });
    a.write("y.jpg");
    QTest::qWait(FolderWatcher::quietMs + 300);
    EXPECT_EQ(calls, 0);
    // Renaming the watched folder itself counts as a change.
    QFile::rename(b.path(), b.path() + "-renamed");
    waitFor(calls, 100, 3000);
    EXPECT_EQ(calls, 100);
    // The old name is restored so that the TestFolder finds its folder when it cleans up.
    QFile::rename(b.path() + "-renamed", b.path());
}

TEST(FolderWatcher, UnopenableFolderStaysIdle) {
    FolderWatcher watcher;
    watcher.watch("/nonexistent/folder", [] {});
    EXPECT_FALSE(watcher.isWatching());
}
