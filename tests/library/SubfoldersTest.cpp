// The folders inside a folder, as the folder tree lists them.
#include "TestFolder.h"
#include "library/Subfolders.h"
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(Subfolders, FoldersAndLinksToFoldersInFileManagerOrder) {
    TestFolder dir;
    // Case is ignored and numbers compare by value, so img 9 precedes IMG 10; the dot folder is
    // left out.
    for (const char* name : {"IMG 10", "img 9", ".hidden", "b"}) dir.mkdir(name);
    dir.write("c.jpg");
    ASSERT_EQ(::symlink(dir.file("b").toUtf8().constData(), dir.file("a link").toUtf8().constData()), 0);
    // A link whose target does not exist is no folder and must not be listed.
    ASSERT_EQ(::symlink("/nowhere", dir.file("dangling").toUtf8().constData()), 0);
    const QString p = dir.path() + "/";
    EXPECT_EQ(Subfolders::list(dir.path()),
              (QStringList{p + "a link", p + "b", p + "img 9", p + "IMG 10"}));
    EXPECT_EQ(Subfolders::list(dir.path() + "/"), Subfolders::list(dir.path()));
    EXPECT_TRUE(Subfolders::list(dir.file("missing")).isEmpty());
    EXPECT_TRUE(Subfolders::list(dir.file("c.jpg")).isEmpty());
}

TEST(Subfolders, BackgroundListingsReachTheirReceiversOnTheMainThread) {
    TestFolder dir;
    dir.mkdir("one");
    QObject receiver;
    std::vector<QStringList> got;
    for (int i = 0; i < 3; ++i)
        Subfolders::listInBackground(dir.path(), &receiver, [&](const QStringList& folders) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            got.push_back(folders);
        });
    // Destroyed before the event loop runs again, so its callback must be dropped, not called for
    // a dead receiver.
    auto gone = std::make_unique<QObject>();
    bool late = false;
    Subfolders::listInBackground(dir.path(), gone.get(), [&](const QStringList&) { late = true; });
    gone.reset();
    // Waiting here runs the event loop, which delivers the results on the main thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 3; }, 5000));
    EXPECT_EQ(got[2], QStringList{dir.file("one")});
    // Gives a wrongly kept callback time to arrive before late is checked.
    QTest::qWait(50);
    EXPECT_FALSE(late);
}
