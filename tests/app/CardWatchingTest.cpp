// Card watching for real: a card image loop-mounted while the program runs reaches the
// import window, and leaves it again when it is taken out. Needs root.
#include "app/AppDelegate.h"
#include "importwindow/ImportWindowController.h"
#include "library/Prefs.h"
#include "LoopVolume.h"
#include "TestFolder.h"
#include <QElapsedTimer>
#include <QTest>
#include <unistd.h>
#include <gtest/gtest.h>

TEST(CardWatching, ALoopMountedCardReachesTheImportWindowWithinTwoSeconds) {
    if (::geteuid() != 0) GTEST_SKIP() << "loop-mounting a card needs root";
    TestFolder dir;
    dir.write("content/DCIM/100TEST/IMG_0001.JPG", QByteArray(50000, 'x'));
    Prefs::shared().setImportOnCardInsert(true);
    Prefs::shared().setImportMain(dir.mkdir("main"));
    AppDelegate delegate;
    delegate.importWindows().watchCards();

    QElapsedTimer sinceMount;
    {
        LoopVolume card;
        ASSERT_TRUE(card.make(dir.file("card.img"), "EOS_DIGITAL", dir.file("content"), dir.file("CARD")));
        sinceMount.start();
        // Another program's card may come and go meanwhile (tests share the machine's mounts):
        // wait for this one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return delegate.importWindows().window() && delegate.importWindows().window()->window()->isVisible() &&
                       delegate.importWindows().window()->source() && delegate.importWindows().window()->source()->root == dir.file("CARD");
            },
            10000));
        EXPECT_LT(sinceMount.elapsed(), 2000);
        const auto& source = delegate.importWindows().window()->source();
        EXPECT_EQ(source->name, "EOS_DIGITAL");
        EXPECT_TRUE(source->isCard);
    }  // taken out
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& now = delegate.importWindows().window()->source();
            return !now || now->root != dir.file("CARD");
        },
        10000));
}
