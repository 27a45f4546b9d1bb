/*
 * Checks what surrounds the photos in a browser: the status line's text, the bars' optional items,
 * the sort button, and the sidebar with its divider. Each test builds its own controller on a
 * folder or on none, changes it through its state, its size or simulated clicks, then reads the
 * child widgets it finds by type. Listings and metadata arrive while the event loop runs, so a
 * test that needs them waits first. Prefs is shared between the tests, so one that relies on a
 * setting sets it beforehand or reads its present value.
 */
#include "BrowserViews.h"
#include "TestFolder.h"
#include "controls/SidebarController.h"
#include "controls/SidebarModel.h"
#include "controls/SidebarView.h"
#include "browser/FullViewBar.h"
#include "browser/GridBar.h"
#include "browser/StatusLine.h"
#include "controls/ThinSplitView.h"
#include "controls/FlatButton.h"
#include "library/MetadataLoader.h"
#include "library/Prefs.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class BrowserLayout : public ::testing::Test {
protected:
    // Runs after the test body's locals, the browser among them, are gone; the wait keeps metadata
    // reading begun by one test from running on into the next.
    void TearDown() override { MetadataLoader::shared().waitForIdle(); }
};
}  // namespace

TEST_F(BrowserLayout, StatusLineShowsCountsAndTheHomeAsTilde) {
    // The folder has to lie under the home directory for the status line to shorten its path to
    // "~".
    const QString folder = QDir::home().filePath("Shoot");
    QDir().mkpath(folder);
    for (int i = 1; i <= 120; ++i) {
        // Padding to four digits makes name order the same as number order: 3 gives IMG_0003.JPG.
        QFile photo(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QChar('0')));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    }
    Prefs::shared().setSortKey(SortKey::name);
    Prefs::shared().setSortAscending(true);
    BrowserViewController browser(folder, ViewMode::grid);
    ASSERT_TRUE(loaded(browser));
    // Indexes count from 0, so with names ascending 2 is IMG_0003.JPG, which the full view's text
    // calls "3 of 120".
    browser.state->setCurrent(2);
    const StatusLine* status = browser.findChild<StatusLine*>();
    ASSERT_TRUE(status);
    // Taken from the state, so the test doesn't depend on how many photos setCurrent leaves
    // selected.
    const QString selected = QString::number(browser.state->selection().size());
    EXPECT_EQ(status->leftText(), "Selected " + selected + " of 120   ·   120 in folder   ·   ~/Shoot/IMG_0003.JPG");
    EXPECT_EQ(status->rightText(), "Double-click, Space or ↵ to open  ·  E edit  ·  + − thumbnail size  ·  1–9 tag");

    browser.state->setMode(ViewMode::full);
    EXPECT_TRUE(status->leftText().startsWith("IMG_0003.JPG   ·   3 of 120   ·   "));
    Prefs::shared().setShowTimings(true);
    // 41.6 tells rounding from truncation: the text must say 42, not 41.
    browser.findChild<StatusLine*>()->noteDecode(41.6, "decoded");
    EXPECT_TRUE(status->leftText().endsWith("   ·   decoded 42 ms"));
    Prefs::shared().setShowTimings(false);
}

TEST_F(BrowserLayout, NarrowBarsHideOptionalItemsFrontFirstAndBringThemBack) {
    BrowserViewController browser(std::nullopt, ViewMode::grid);
    browser.resize(1440, 900);
    browser.show();
    ASSERT_EQ(browser.findChild<GridBar*>()->optionalItems().size(), 1);
    QWidget* tagColours = browser.findChild<GridBar*>()->optionalItems().front();
    auto layoutAt = [&](int width) {
        browser.resize(width, 900);
        // Lets the event loop deliver the resize and any layout it posts before the caller reads
        // what is hidden.
        QTest::qWait(20);
    };
    EXPECT_FALSE(tagColours->isHidden());
    layoutAt(700);
    EXPECT_TRUE(tagColours->isHidden());
    layoutAt(1440);
    EXPECT_FALSE(tagColours->isHidden());

    // The full-view bar gives up Move…, then Copy…, then the tag keys, and takes them back
    // in the reverse order.
    browser.state->setMode(ViewMode::full);
    ASSERT_EQ(browser.findChild<FullViewBar*>()->optionalItems().size(), 3);
    auto hidden = [&] {
        QList<bool> h;
        for (QWidget* v : browser.findChild<FullViewBar*>()->optionalItems()) h << v->isHidden();
        return h;
    };
    // Holds a state only when it differs from the one before, so 48 widths shrink to the sequence
    // of changes.
    QList<QList<bool>> seen;
    for (int width = 1440; width >= 500; width -= 20) {
        layoutAt(width);
        if (seen.isEmpty() || seen.back() != hidden()) seen << hidden();
    }
    EXPECT_EQ(seen.front(), (QList<bool>{false, false, false}));
    EXPECT_EQ(seen.back(), (QList<bool>{true, true, true}));
    // With bools, >= fails only for false before true, a later item hidden while an earlier one
    // shows: {true, false, false} passes, {false, true, false} doesn't.
    for (const auto& h : seen) EXPECT_TRUE(h[0] >= h[1] && h[1] >= h[2]);  // front first
    layoutAt(2400);
    EXPECT_EQ(hidden(), (QList<bool>{false, false, false}));
}

TEST_F(BrowserLayout, SortControlsStoreTheirChoice) {
    BrowserViewController browser(std::nullopt, ViewMode::grid);
    // The test works from either starting direction, and its two clicks put the stored choice
    // back.
    const bool was = browser.state->ascending();
    FlatButton* direction = browser.findChild<GridBar*>()->directionButton();
    direction->click();
    EXPECT_EQ(direction->label(), was ? "↓  Descending" : "↑  Ascending");
    EXPECT_EQ(Prefs::shared().sortAscending(), !was);
    direction->click();
    EXPECT_EQ(browser.findChild<GridBar*>()->directionButton()->label(), was ? "↑  Ascending" : "↓  Descending");
}

TEST_F(BrowserLayout, TenThousandPhotosAreListedBeforeTheirMetadataArrives) {
    TestFolder big;
    for (int i = 0; i < 10000; ++i) {
        QFile f(big.file(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QChar('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    BrowserViewController browser(big.path(), ViewMode::grid);
    browser.resize(1440, 900);
    browser.show();
    // Waits for the listing alone; waiting for metadata too would defeat the check below that some
    // is still missing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.state->all().size() == 10000; }, 5000));
    int loaded = 0;
    for (const auto& p : browser.state->all()) loaded += p->metaLoaded;
    EXPECT_LT(loaded, 10000);
    EXPECT_EQ(browser.state->visible().size(), 10000u);
    EXPECT_TRUE(emptyTextOf(browser)->isHidden());
    browser.load(big.path());  // leaving the folder stops its reading between chunks
}

TEST_F(BrowserLayout, SidebarFollowsTheFolderAndItsDividerStaysBetween160And480) {
    TestFolder dir;
    const QString shoot = dir.mkdir("Shoot"), other = dir.mkdir("Other");
    Prefs::shared().setFavourites({dir.path()});
    BrowserViewController browser(shoot, ViewMode::grid);
    browser.resize(1200, 800);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    // The folder shown is selected in the sidebar once its parent's listing arrives.
    const SidebarController* sidebar = browser.findChild<SidebarController*>();
    SidebarView* outline = sidebar->outline;
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->selectedPath() == shoot; }, 5000));
    ThinSplitView* split = browser.findChild<ThinSplitView*>();
    // One width beyond each limit: 40 must come out as 160, and 900 as 480.
    for (int wanted : {40, 900}) {
        split->setSizes({wanted, split->width() - wanted});
        EXPECT_EQ(outline->parentWidget()->width(), wanted < 160 ? 160 : 480);
    }
    // A folder clicked in the sidebar while the full view is shown opens in the grid.
    browser.state->setMode(ViewMode::full);
    // Searches depth first through the rows the model has so far, and gives an invalid index if
    // none has the path; std::function lets the lambda call itself.
    std::function<QModelIndex(const QModelIndex&)> rowOf = [&](const QModelIndex& parent) {
        for (int r = 0; r < sidebar->model->rowCount(parent); ++r) {
            const QModelIndex i = sidebar->model->index(r, 0, parent);
            if (sidebar->model->node(i)->path == other) return i;
            if (const QModelIndex below = rowOf(i); below.isValid()) return below;
        }
        return QModelIndex();
    };
    const QModelIndex row = rowOf({});
    ASSERT_TRUE(row.isValid());
    // visualRect is in the viewport's coordinates, so the click goes to the viewport, not the
    // view.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(row).center());
    EXPECT_EQ(browser.state->mode(), ViewMode::grid);
    EXPECT_EQ(browser.state->folder(), other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->selectedPath() == other; }, 5000));
    Prefs::shared().setFavourites({});
}
