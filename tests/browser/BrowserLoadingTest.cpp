#include "BrowserViews.h"
#include "TestFolder.h"
#include "browser/BrowserActions.h"
#include "browser/FullView.h"
#include "browser/StatusLine.h"
#include "controls/GridCollectionView.h"
#include "imaging/ImagePipeline.h"
#include "library/FolderWatcher.h"
#include "library/MetadataLoader.h"
#include "library/Prefs.h"
#include "platform/ModuleProblems.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
QStringList names(const std::vector<PhotoRef>& items) {
    QStringList out;
    for (const auto& p : items) out << p->name;
    return out;
}

// A browser that has appeared once and loaded its folder.
std::unique_ptr<BrowserViewController> openOn(const QString& folder) {
    auto browser = std::make_unique<BrowserViewController>(folder, ViewMode::grid);
    browser->resize(1440, 900);
    browser->show();
    return browser;
}

// The metadata queue must be idle before the test process ends.
class BrowserLoading : public ::testing::Test {
protected:
    void TearDown() override { MetadataLoader::shared().waitForIdle(); }
};

bool waitForAll(BrowserViewController& b, int count) {
    return QTest::qWaitFor([&] { return int(b.state->all().size()) == count; }, 5000);
}
}  // namespace

TEST_F(BrowserLoading, ListsTheFolderAndShowsTheEmptyTextForNone) {
    TestFolder photos;
    for (const char* n : {"IMG_10.JPG", "IMG_2.JPG", "notes.txt", "IMG_3.CR3"}) photos.write(n);
    Prefs::shared().setSortKey(SortKey::name);
    auto browser = openOn(photos.path());
    ASSERT_TRUE(waitForAll(*browser, 3));
    EXPECT_EQ(names(browser->state->visible()), (QStringList{"IMG_2.JPG", "IMG_3.CR3", "IMG_10.JPG"}));
    EXPECT_TRUE(emptyTextOf(*browser)->isHidden());
    EXPECT_EQ(Prefs::shared().lastFolder(), QDir::cleanPath(photos.path()));

    TestFolder nothing;
    auto bare = openOn(nothing.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return emptyTextOf(*bare)->text() == "No photos or videos in this folder"; }, 5000));
    EXPECT_FALSE(emptyTextOf(*bare)->isHidden());
    EXPECT_TRUE(bare->findChild<StatusLine*>()->leftText().startsWith("Selected 0 of 0   ·   0 in folder   ·   "));
    EXPECT_TRUE(bare->findChild<StatusLine*>()->leftText().endsWith(QDir::cleanPath(nothing.path())));

}

// A mistyped path, a folder deleted since, or a file is not shown as an empty shoot: the
// grid says what is wrong where it says the folder is empty, and the folder stays the
// current one.
TEST_F(BrowserLoading, AFolderThatCannotBeListedSaysWhyInPlaceOfTheEmptyText) {
    TestFolder dir;
    const QString shoot = dir.mkdir("shoot");
    dir.write("shoot/IMG_1.JPG");
    const QString file = dir.write("notes.txt");
    const struct {
        QString folder;
        QString text;
    } cases[] = {
        {dir.file("gone"), "This folder doesn’t exist"},
        {dir.file("gone/deeper"), "This folder doesn’t exist"},
        {file, "This isn’t a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        auto browser = openOn(c.folder);
        EXPECT_TRUE(QTest::qWaitFor([&] { return emptyTextOf(*browser)->text() == c.text; }, 5000))
            << emptyTextOf(*browser)->text().toStdString();
        EXPECT_FALSE(emptyTextOf(*browser)->isHidden());
        EXPECT_EQ(browser->state->folder(), QDir::cleanPath(c.folder));
    }

    // Deleted while shown, then made again.
    auto browser = openOn(shoot);
    ASSERT_TRUE(waitForAll(*browser, 1));
    ASSERT_TRUE(QDir(shoot).removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyTextOf(*browser)->text() == "This folder doesn’t exist"; }, 5000))
        << emptyTextOf(*browser)->text().toStdString();
    EXPECT_TRUE(browser->state->all().empty());
    dir.mkdir("shoot");
    browser->load(shoot);
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyTextOf(*browser)->text() == "No photos or videos in this folder"; }, 5000));
}

TEST_F(BrowserLoading, OnlyTheLatestLoadIsShown) {
    TestFolder first, second;
    for (int i = 0; i < 300; ++i) first.write(QStringLiteral("A_%1.JPG").arg(i));
    second.write("B.JPG");
    BrowserViewController browser(std::nullopt, ViewMode::grid);
    QSignalSpy shown(&browser, &BrowserViewController::folderLoaded);
    browser.load(first.path());
    browser.load(second.path());
    ASSERT_TRUE(waitForAll(browser, 1));
    QTest::qWait(300);  // the first listing, if it finishes last, must still be dropped
    EXPECT_EQ(names(browser.state->all()), QStringList{"B.JPG"});
    // The first listing came back after the second load had begun, whichever finished
    // first: it is dropped, never shown for a moment.
    EXPECT_EQ(shown.count(), 1);
}

// Photos listed again after a change on disk: unchanged ones keep their objects (their
// metadata and tags) and the current photo stays current. In the full view, where arriving
// metadata leaves the current photo alone, as a folder changing under a photographer does.
TEST_F(BrowserLoading, RescanKeepsItemsAndTheCurrentPhoto) {
    TestFolder photos;
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) photos.write(n);
    Prefs::shared().setSortKey(SortKey::name);
    Prefs::shared().setSortAscending(true);
    BrowserViewController browser(photos.path(), ViewMode::grid);
    ASSERT_TRUE(loaded(browser));
    auto settled = [&] {
        const bool all = QTest::qWaitFor([&] {
            for (const auto& p : browser.state->all()) if (!p->metaLoaded) return false;
            return true;
        }, 5000);
        QTest::qWait(50);  // the list is refreshed after the last batch
        return all;
    };
    ASSERT_TRUE(settled());
    ASSERT_EQ(names(browser.state->visible()), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    const PhotoRef c = browser.state->visible()[2];
    c->tag = 4;
    browser.state->setCurrent(2);
    browser.state->setMode(ViewMode::full);

    // d renamed to e, a removed: c keeps its object (and tag) and stays current.
    ASSERT_TRUE(QFile::rename(photos.file("d.jpg"), photos.file("e.jpg")));
    ASSERT_TRUE(QFile::remove(photos.file("a.jpg")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(browser.state->visible()) == QStringList{"b.jpg", "c.jpg", "e.jpg"}; }, 5000))
        << names(browser.state->visible()).join(' ').toStdString();
    EXPECT_EQ(browser.state->visible()[1], c);
    EXPECT_EQ(browser.state->visible()[1]->tag, 4);
    EXPECT_EQ(browser.state->current(), 1);
    ASSERT_TRUE(settled());

    // The current photo deleted: the index stays, limited to the new last one.
    browser.state->setCurrent(2);
    ASSERT_TRUE(QFile::remove(photos.file("e.jpg")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.state->all().size() == 2; }, 5000));
    EXPECT_EQ(browser.state->current(), 1);
    // A listing of the same photos changes nothing, not even the objects: a file that is no
    // photo, written into the folder, starts one once the folder has been quiet for a while.
    const auto before = browser.state->all();
    QSignalSpy relisted(browser.state, &BrowserState::photosChanged);
    photos.write("notes.txt");
    QTest::qWait(FolderWatcher::quietMs + 400);
    EXPECT_EQ(browser.state->all(), before);
    EXPECT_EQ(relisted.count(), 0);
}

TEST_F(BrowserLoading, FilesChangedOnDiskShowUpAfterThePause) {
    TestFolder photos;
    photos.write("one.jpg");
    photos.write("two.jpg");
    auto browser = openOn(photos.path());
    ASSERT_TRUE(waitForAll(*browser, 2));
    const PhotoRef kept = browser->state->all().front()->name == "one.jpg" ? browser->state->all().front() : browser->state->all().back();

    photos.write("three.jpg");
    ASSERT_TRUE(QFile::rename(photos.file("two.jpg"), photos.file("deux.jpg")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return names(browser->state->all()).contains("three.jpg") && names(browser->state->all()).contains("deux.jpg");
    }, 5000));
    EXPECT_EQ(browser->state->all().size(), 3u);
    EXPECT_FALSE(names(browser->state->all()).contains("two.jpg"));
    EXPECT_NE(std::find(browser->state->all().begin(), browser->state->all().end(), kept), browser->state->all().end());
    // The new photo gets its metadata after it appears.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const auto& p : browser->state->all()) if (!p->metaLoaded) return false;
        return true;
    }, 5000));
}

TEST_F(BrowserLoading, OpeningAFolderInOneBrowserNeverStopsAnothersMetadata) {
    TestFolder big, small;
    for (int i = 0; i < 100; ++i) big.write(QStringLiteral("P%1.JPG").arg(i));
    small.write("S.JPG");
    // Both start reading at once; the small folder is in while the big one's metadata is
    // still arriving.
    BrowserViewController first(big.path(), ViewMode::grid), second(small.path(), ViewMode::grid);
    ASSERT_TRUE(waitForAll(first, 100));
    ASSERT_TRUE(waitForAll(second, 1));
    MetadataLoader::shared().waitForIdle();
    auto allLoaded = [](const BrowserViewController& b) {
        for (const auto& p : b.state->all()) if (!p->metaLoaded) return false;
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return allLoaded(first) && allLoaded(second); }, 5000));
}

TEST_F(BrowserLoading, LaunchingInFullViewOpensOnTheSecondPhoto) {
    struct Case { int photos; ViewMode mode; int current; };
    for (const Case c : {Case{5, ViewMode::full, 1}, Case{1, ViewMode::full, 0}, Case{0, ViewMode::grid, 0}}) {
        TestFolder folder;
        for (int i = 0; i < c.photos; ++i) folder.write(QStringLiteral("%1.jpg").arg(i));
        BrowserViewController browser(folder.path(), ViewMode::full);
        ASSERT_TRUE(loaded(browser));
        EXPECT_EQ(browser.state->mode(), c.mode) << c.photos;
        EXPECT_EQ(browser.state->current(), c.current) << c.photos;
        // Only the first load opens in the full view.
        browser.state->setMode(ViewMode::grid);
        ASSERT_TRUE(loads(browser, [&] { browser.load(folder.path()); }));
        EXPECT_EQ(browser.state->mode(), ViewMode::grid) << c.photos;
    }
}

TEST_F(BrowserLoading, OpeningAFolderInOneTabLeavesAnotherTabsThumbnailsComing) {
    // Two hundred names for one phone photo: every path is a photo of its own to the caches.
    TestFolder shown, other;
    const QByteArray first = shown.file("P000.jpg").toLocal8Bit();
    ASSERT_TRUE(QFile::copy(sample("jpeg/o1_motorola_moto_g9_plus_subsec.jpg"), shown.file("P000.jpg")));
    for (int i = 1; i < 200; ++i)
        ASSERT_EQ(::link(first.constData(), shown.file(QStringLiteral("P%1.jpg").arg(i, 3, 10, QChar('0'))).toLocal8Bit().constData()), 0);
    other.write("X.jpg");
    Prefs::shared().setSortKey(SortKey::name);
    auto tab = openOn(shown.path());
    ASSERT_TRUE(waitForAll(*tab, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& p : tab->state->all()) if (!p->metaLoaded) return false;
        return true;
    }, 10000));
    QTest::qWait(100);  // the list settles after the last batch

    // Scrolled to the end, the cells that come into view ask for their thumbnails; the
    // first has arrived when another tab opens a folder.
    BrowserViewController otherTab(std::nullopt, ViewMode::grid);
    QScrollBar* bar = gridOf(*tab)->verticalScrollBar();
    bar->setValue(bar->maximum());
    auto shownCount = [&] {
        int n = 0;
        for (int item : gridOf(*tab)->visibleItems()) n += gridOf(*tab)->cellForItem(item)->hasPicture();
        return n;
    };
    QElapsedTimer waited;
    waited.start();
    while (shownCount() == 0 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    ASSERT_GT(shownCount(), 0);
    ASSERT_LT(shownCount(), int(gridOf(*tab)->visibleItems().size()));  // the rest still on their way
    otherTab.load(other.path());

    auto allShown = [&] { return shownCount() == int(gridOf(*tab)->visibleItems().size()); };
    EXPECT_TRUE(QTest::qWaitFor(allShown, 10000));
}

// A HEIC turned by its container (an iPhone's irot 270 with EXIF 6) and one whose EXIF says 6
// while its container says nothing (the Samsung): each shows one shape everywhere, the
// container's, in the grid's thumbnail, the full view's frame and the Dimensions row.
TEST_F(BrowserLoading, HeicProportionsAgreeInTheGridTheFullViewAndTheDimensionsRow) {
    TestFolder photos;
    QFile::copy(sample("heic/Apple_iPhone13ProMax_irot270_o6.heic"), photos.file("A.heic"));
    QFile::copy(sample("heic/Samsung_Galaxy_S24FE_o6.heic"), photos.file("B.heic"));
    Prefs::shared().setSortKey(SortKey::name);
    auto browser = openOn(photos.path());
    ASSERT_TRUE(waitForAll(*browser, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->state->all()[0]->metaLoaded && browser->state->all()[1]->metaLoaded; }, 5000));
    const auto ratio = [](double w, double h) { return w / h; };
    const std::pair<QString, bool> cases[] = {{"A.heic", true}, {"B.heic", false}};
    for (const auto& [name, portrait] : cases) {
        SCOPED_TRACE(name.toStdString());
        const int i = names(browser->state->visible()).indexOf(name);
        const PhotoRef photo = browser->state->visible()[size_t(i)];

        QImage thumb;
        ImagePipeline::shared().thumbnail(photo, QueuePriority::high, [&](const QImage& image) { thumb = image; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !thumb.isNull(); }, 10000));

        browser->state->setCurrent(i);
        browser->state->setMode(ViewMode::full);  // a fresh browser fits the photo to the stage
        ASSERT_TRUE(fullViewOf(*browser)->zoom().fit);
        const QSizeF frame = fullViewOf(*browser)->docSize;
        browser->state->setMode(ViewMode::grid);

        QString dimensions;
        for (const auto& [row, value] : MetadataLoader::details(*photo))
            if (row == "Dimensions") dimensions = value;
        const QStringList sides = dimensions.split(QString::fromUtf8(" × "));
        ASSERT_EQ(sides.size(), 2) << dimensions.toStdString();

        const double shown = ratio(thumb.width(), thumb.height());
        EXPECT_EQ(shown < 1, portrait);
        EXPECT_NEAR(ratio(frame.width(), frame.height()), shown, 0.01);
        EXPECT_NEAR(ratio(sides[0].toDouble(), sides[1].toDouble()), shown, 0.01);
    }
}

// Module problems met before the window are told one after another, each for the whole
// time the toast holds it: a long one is not cut short by the next.
TEST_F(BrowserLoading, AModuleProblemKeepsTheToastForAsLongAsItHoldsIt) {
    ModuleProblems::instance().take();
    const QString first = "Videos and HEIF files can’t be read: the codec module could not be loaded (No space left on device)";
    const QString second = "Camera metadata can’t be read: the Exiv2 module could not be loaded";
    ASSERT_GT(ToastView::holdFor(first), ToastView::holdMs + 500);  // longer than the toast's shortest hold
    ModuleProblems::instance().add(first);
    ModuleProblems::instance().add(second);
    TestFolder photos;
    auto browser = openOn(photos.path());
    ToastView* toast = toastOf(*browser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast->text() == first && toast->isShowing(); }, 5000));
    // Until the second shows, the first is either still held or already fading out.
    bool firstRanItsCourse = false;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (toast->text() == first && !toast->isShowing()) firstRanItsCourse = true;
        return toast->text() == second;
    }, ToastView::holdFor(first) + 5000));
    EXPECT_TRUE(firstRanItsCourse);
    EXPECT_TRUE(toast->isShowing());
}
