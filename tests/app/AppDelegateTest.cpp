/*
 * Checks how the application delegate picks a window and a folder for each request: a new window,
 * a new tab, opening a folder, releasing a card. Each fixture test builds browsers through the
 * delegate, makes one active or visible where the choice depends on it, and then reads the
 * delegate's list of controllers and the browsers' folders. The last test needs no delegate and
 * checks only the arithmetic of window sizes.
 */
#include "DelegateFixture.h"
#include "TestFolder.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "library/MetadataLoader.h"
#include "library/Prefs.h"
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class AppDelegateTest : public DelegateFixture {};
}  // namespace

TEST_F(AppDelegateTest, TabsJoinTheKeyWindowAndClosingOneDropsOnlyIt) {
    TestFolder folder;
    BrowserWindowController* first = delegate.newWindow();
    QApplication::setActiveWindow(first->window());
    // The tab requests below go by the active window, so the test stops here if activation didn't
    // take effect.
    ASSERT_EQ(QApplication::activeWindow(), first->window());
    BrowserWindowController* second = delegate.newWindowForTab();
    QApplication::setActiveWindow(first->window());
    BrowserWindowController* third = delegate.newWindowForTab();
    ASSERT_EQ(delegate.controllers.size(), 3u);
    EXPECT_EQ(second->window(), first->window());
    EXPECT_EQ(third->window(), first->window());
    EXPECT_EQ(first->window()->controllers().size(), 3);
    EXPECT_TRUE(first->window()->tabBar()->isVisible());

    first->window()->closeTab(first->window()->indexOf(second));
    // Lets the event loop run, so that work the closing leaves for later is done before the counts
    // are read.
    QTest::qWait(10);
    EXPECT_EQ(delegate.controllers.size(), 2u);
    EXPECT_EQ(first->window()->controllers().size(), 2);

    // New Window never joins a tab group.
    BrowserWindowController* separate = delegate.newWindow();
    EXPECT_NE(separate->window(), first->window());
}

TEST_F(AppDelegateTest, NewWindowTakesTheKeyFolderElseTheLastOne) {
    TestFolder a, b;
    Prefs::shared().setLastFolder(b.path());
    // Has no folder of its own, so although it is the active window the new one must fall back to
    // the last folder, b. In the second half the active window shows a, which wins over b.
    BrowserWindowController* bare = delegate.makeBrowser(std::nullopt, ViewMode::grid);
    bare->showWindow();
    QApplication::setActiveWindow(bare->window());
    EXPECT_EQ(delegate.newWindow()->browser->folder, b.path());
    BrowserWindowController* onA = delegate.makeBrowser(a.path(), ViewMode::grid);
    onA->showWindow();
    QApplication::setActiveWindow(onA->window());
    EXPECT_EQ(delegate.newWindowForTab()->browser->folder, a.path());
}

TEST_F(AppDelegateTest, OpenFolderUsesTheFirstVisibleWindowElseOpensOne) {
    TestFolder a, b, c;
    // Made first but never shown, so a search that ignored visibility would load b here.
    BrowserWindowController* hidden = delegate.makeBrowser(a.path(), ViewMode::grid);
    BrowserWindowController* shown = delegate.makeBrowser(a.path(), ViewMode::grid);
    shown->showWindow();
    delegate.openFolder(b.path());
    EXPECT_EQ(shown->browser->folder, b.path());
    EXPECT_EQ(hidden->browser->folder, a.path());

    shown->window()->hide();
    delegate.openFolder(c.path());
    // With no window visible a third controller is added, and it stands at the end of the list.
    EXPECT_EQ(delegate.controllers.size(), 3u);
    EXPECT_EQ(delegate.controllers.back()->browser->folder, c.path());
}

TEST_F(AppDelegateTest, ReleasingACardMovesOnlyBrowsersOnThatCard) {
    TestFolder root, main;
    const QString card = root.mkdir("CARD");
    // The name begins with that of the released card, so comparing paths as bare text prefixes
    // would wrongly count CARD2 as part of CARD.
    const QString other = root.mkdir("CARD2");
    Prefs::shared().setImportMain(main.path());
    BrowserWindowController* onCard = delegate.makeBrowser(root.mkdir("CARD/DCIM"), ViewMode::grid);
    BrowserWindowController* onOther = delegate.makeBrowser(other, ViewMode::grid);
    BrowserWindowController* none = delegate.makeBrowser(std::nullopt, ViewMode::grid);
    onCard->browser->load(*onCard->browser->folder);
    onOther->browser->load(other);
    delegate.releaseCard(card);
    EXPECT_EQ(onCard->browser->folder, main.path());
    EXPECT_EQ(onOther->browser->folder, other);
    // A browser without a folder must stay that way and not be sent to the main folder.
    EXPECT_FALSE(none->browser->folder);
}

TEST(BrowserWindowController, ContentSizeIsLimitedPerAxis) {
    using C = BrowserWindowController;
    // Without a size or a screen the result is 0.96 of 1440 by 900.
    EXPECT_EQ(C::contentSize(std::nullopt, std::nullopt), QSizeF(1382.4, 864));
    // Each axis is limited by itself: the height 3000 is cut to 0.96 * 1415 = 1358.4, while the
    // width 1200 stays, being under 0.96 * 2560 = 2457.6.
    const QSizeF tall = C::contentSize(QSizeF(1200, 3000), QRectF(0, 25, 2560, 1415));
    EXPECT_DOUBLE_EQ(tall.width(), 1200);
    EXPECT_DOUBLE_EQ(tall.height(), 1358.4);
    // 0.96 of this screen would be 3686.4 by 2073.6, so here the upper bound of 1600 by 1000
    // decides.
    EXPECT_EQ(C::contentSize(std::nullopt, QRectF(0, 0, 3840, 2160)), QSizeF(1600, 1000));
}
