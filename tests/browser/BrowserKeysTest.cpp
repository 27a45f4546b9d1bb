// The browser driven as a user drives it: key presses through the window system's path
// (key events on the real window, so menu shortcuts and the key monitor take part).
#include "BrowserFixture.h"
#include "FakeVolumes.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "browser/FullView.h"
#include "controls/GridCollectionView.h"
#include "browser/ThumbCell.h"
#include "controls/FlatButton.h"
#include "controls/ToastView.h"
#include "import/Cards.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include "platform/Volumes.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>


TEST(BrowserKeys, ArrowsShiftTagFilterAndFullView) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    Window w(makeShoot(folder));
    ASSERT_EQ(w.name(0), "A.jpg");
    ASSERT_EQ(w.name(1), "B.cr2");  // the natural order puts the RAW before the JPEG
    EXPECT_EQ(w.b->state->current(), 0);

    w.key(Qt::Key_Right);
    EXPECT_EQ(w.b->state->current(), 1);
    EXPECT_EQ(w.selectedNames(), std::vector<QString>{"B.cr2"});
    w.key(Qt::Key_Right, Qt::ShiftModifier);
    w.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.b->state->current(), 3);
    EXPECT_EQ(w.selectedNames(), (std::vector<QString>{"B.cr2", "B.jpg", "C.jpg"}));
    w.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(w.selectedNames(), (std::vector<QString>{"B.cr2", "B.jpg"}));

    // Tag 2 on the JPEG alone: the RAW of the pair shows it as well, one sidecar holds it.
    w.key(Qt::Key_Left);
    EXPECT_EQ(w.selectedNames(), std::vector<QString>{"B.cr2"});
    w.key(Qt::Key_Right);
    w.key('2');
    EXPECT_EQ(w.b->state->visible()[2]->tag, 2);
    EXPECT_EQ(w.b->state->visible()[1]->tag, 2);
    auto rawCell = std::dynamic_pointer_cast<ThumbCell>(w.grid()->cellForItem(1));
    ASSERT_TRUE(rawCell);
    EXPECT_EQ(rawCell->tagColour(), Prefs::shared().colour(2)->color());
    // A held key tags once: its repeats change nothing (a second press would untag).
    QTest::simulateEvent(w.handle, true, Qt::Key_2, {}, QStringLiteral("2"), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.b->state->visible()[2]->tag, 2);

    XmpStore::drain();
    const QString sidecar = folder.file("B.xmp");
    ASSERT_TRUE(QFile::exists(sidecar));
    if (!QStandardPaths::findExecutable("exiftool").isEmpty()) {
        EXPECT_EQ(exiftool({"-s3", "-n", "-ColorClass", sidecar}), "2");
        EXPECT_EQ(exiftool({"-s3", "-Label", sidecar}), Prefs::shared().colour(2)->name);
    }

    // The filter for tag 2 hides the untagged photos; Show all brings them back.
    QTest::mouseClick(w.chip(2), Qt::LeftButton);
    EXPECT_EQ(w.b->state->visible().size(), 2u);
    EXPECT_EQ(w.chip(2)->label(), "2");
    EXPECT_EQ(w.chip(0)->label(), "Untagged 4");
    QTest::mouseClick(w.showAllChip(), Qt::LeftButton);
    EXPECT_EQ(w.b->state->visible().size(), 6u);

    // Return opens the full view on the current photo and goes back; Space and Escape too.
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.b->state->mode(), ViewMode::full);
    EXPECT_EQ(w.full()->item, w.b->state->visible()[size_t(w.b->state->current())]);
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.full()->item, w.b->state->visible()[size_t(w.b->state->current())]);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.b->state->mode(), ViewMode::grid);
    w.key(Qt::Key_Space);
    EXPECT_EQ(w.b->state->mode(), ViewMode::full);
    w.key(Qt::Key_Escape);
    EXPECT_EQ(w.b->state->mode(), ViewMode::grid);
}

TEST(BrowserKeys, MenuShortcutsDoNotTakeTheBrowsersKeys) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    Window w(makeShoot(folder));
    int menuSelectAll = 0;
    auto* action = new QAction(w.controller.window());
    action->setShortcut(QKeySequence::SelectAll);
    QObject::connect(action, &QAction::triggered, [&] { ++menuSelectAll; });
    w.controller.window()->addAction(action);

    w.key(Qt::Key_Space);
    ASSERT_EQ(w.b->state->mode(), ViewMode::full);
    w.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(menuSelectAll, 0);
    EXPECT_EQ(w.b->state->selection().size(), 6u);
    EXPECT_EQ(w.toast()->text(), "Selected all 6");
}

TEST(BrowserKeys, TaggingOnACardIsRefusedAndWritesNothing) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    const FakeCard card(folder.file("card"));
    const QString shoot = folder.mkdir("card/DCIM/100CANON");
    QFile::copy(sample("jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg"), shoot + "/IMG_0001.JPG");
    for (const char* n : {"2", "3", "4", "5", "6"})
        QFile::copy(sample("jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg"), shoot + "/IMG_000" + n + ".JPG");

    Window w(shoot);
    w.key('3');
    XmpStore::drain();
    EXPECT_EQ(w.toast()->text(), "Photos on a card stay as they are. Import them, then tag them.");
    EXPECT_EQ(w.b->state->visible()[0]->tag, 0);
    EXPECT_TRUE(QDir(shoot).entryList({"*.xmp", "*.XMP"}, QDir::Files).isEmpty());
}

TEST(BrowserKeys, ACardMountedWhereAStickWasIsRefusedAtOnce) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    const QString volume = folder.mkdir("volume");
    for (const char* n : {"1", "2", "3", "4", "5", "6"})
        QFile::copy(sample("jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg"), volume + "/IMG_000" + n + ".JPG");
    FakeVolumes fake;
    fake.add(volume, "STICK");  // removable, but no DCIM: not a card
    Cards::forgetAll();

    Window w(volume);
    w.key('3');
    XmpStore::drain();
    const QByteArray tagged = readAll(volume + "/IMG_0001.xmp");
    ASSERT_FALSE(tagged.isEmpty());

    // Without a word to the program, the stick is taken out and a camera card goes in at
    // the same place: the next tag must not reach the card.
    fake.remove(volume);
    QDir(volume).mkdir("DCIM");
    fake.add(volume, "EOS_DIGITAL");
    w.key('4');
    XmpStore::drain();
    EXPECT_EQ(w.toast()->text(), "Photos on a card stay as they are. Import them, then tag them.");
    EXPECT_EQ(readAll(volume + "/IMG_0001.xmp"), tagged);
    EXPECT_EQ(QDir(volume).entryList({"*.xmp", "*.XMP"}, QDir::Files), QStringList{"IMG_0001.xmp"});
    Cards::forgetAll();
}
