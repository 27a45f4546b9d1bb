#include "browser/BrowserViewController.h"
#include "TestFolder.h"
#include "browser/FullView.h"
#include "browser/StatusLine.h"
#include "controls/GridCollectionView.h"
#include "imaging/ImagePipeline.h"
#include "library/MetadataLoader.h"
#include "library/Prefs.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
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
    EXPECT_TRUE(browser->empty->isHidden());
    EXPECT_EQ(Prefs::shared().lastFolder(), QDir::cleanPath(photos.path()));

    TestFolder nothing;
    auto bare = openOn(nothing.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bare->empty->text() == "No photos or videos in this folder"; }, 5000));
    EXPECT_FALSE(bare->empty->isHidden());
    EXPECT_TRUE(bare->findChild<StatusLine*>()->leftText().startsWith("Selected 0 of 0   ·   0 in folder   ·   "));
    EXPECT_TRUE(bare->findChild<StatusLine*>()->leftText().endsWith(QDir::cleanPath(nothing.path())));

    // A folder that cannot be listed shows the same, and stays the current folder.
    auto missing = openOn(nothing.file("gone"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing->empty->text() == "No photos or videos in this folder"; }, 5000));
    EXPECT_EQ(missing->state->folder(), QDir::cleanPath(nothing.file("gone")));
}

TEST_F(BrowserLoading, OnlyTheLatestLoadIsShown) {
    TestFolder first, second;
    for (int i = 0; i < 300; ++i) first.write(QStringLiteral("A_%1.JPG").arg(i));
    second.write("B.JPG");
    BrowserViewController browser(std::nullopt, ViewMode::grid);
    browser.load(first.path());
    browser.load(second.path());
    ASSERT_TRUE(waitForAll(browser, 1));
    QTest::qWait(300);  // the first listing, if it finishes last, must still be dropped
    EXPECT_EQ(names(browser.state->all()), QStringList{"B.JPG"});
    // A stale completion handed in directly is dropped too.
    browser.finishLoad(browser.loadToken - 1, {makePhoto(first.file("A_0.JPG"), MediaKind::jpeg, 1, 0)},
                       first.path());
    EXPECT_EQ(names(browser.state->all()), QStringList{"B.JPG"});
}

TEST_F(BrowserLoading, RescanKeepsItemsAndTheCurrentPhoto) {
    TestFolder photos;
    BrowserViewController browser(std::nullopt, ViewMode::grid);
    browser.state->setSort(SortKey::name, browser.state->ascending());
    auto a = makePhoto(photos.file("a.jpg"), MediaKind::jpeg, 1, 0);
    auto b = makePhoto(photos.file("b.jpg"), MediaKind::jpeg, 1, 0);
    auto c = makePhoto(photos.file("c.jpg"), MediaKind::jpeg, 1, 0);
    b->tag = 4;
    browser.state->setFolder(photos.path());
    browser.finishLoad(browser.loadToken, {a, b, c}, photos.path());
    browser.state->setCurrent(1);  // b

    // c renamed to d, a removed: b keeps its object (and tag) and stays current.
    auto b2 = makePhoto(b->path, MediaKind::jpeg, 1, 0);
    auto d = makePhoto(photos.file("d.jpg"), MediaKind::jpeg, 1, 0);
    browser.finishRescan(browser.loadToken, {b2, d}, photos.path());
    ASSERT_EQ(names(browser.state->visible()), (QStringList{"b.jpg", "d.jpg"}));
    EXPECT_EQ(browser.state->visible()[0], b);
    EXPECT_EQ(browser.state->visible()[0]->tag, 4);
    EXPECT_EQ(browser.state->current(), 0);

    // The current photo deleted: the index stays, limited to the new last one.
    browser.state->setCurrent(1);
    browser.finishRescan(browser.loadToken, {makePhoto(b->path, MediaKind::jpeg, 1, 0)}, photos.path());
    EXPECT_EQ(browser.state->current(), 0);
    // A listing of the same files changes nothing, not even the objects.
    const auto before = browser.state->all();
    browser.finishRescan(browser.loadToken, {makePhoto(b->path, MediaKind::jpeg, 1, 0)}, photos.path());
    EXPECT_EQ(browser.state->all(), before);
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
    std::vector<PhotoRef> many;
    for (int i = 0; i < 100; ++i)
        many.push_back(makePhoto(big.write(QStringLiteral("P%1.JPG").arg(i)), MediaKind::jpeg, 1, 0));
    const std::vector<PhotoRef> one{makePhoto(small.write("S.JPG"), MediaKind::jpeg, 1, 0)};
    BrowserViewController first(big.path(), ViewMode::grid), second(small.path(), ViewMode::grid);
    // Both loads start in the same turn of the event loop, before any batch is applied.
    first.finishLoad(first.loadToken, many, big.path());
    second.finishLoad(second.loadToken, one, small.path());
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
        std::vector<PhotoRef> items;
        for (int i = 0; i < c.photos; ++i)
            items.push_back(makePhoto(folder.file(QStringLiteral("%1.jpg").arg(i)), MediaKind::jpeg, 1, 0));
        BrowserViewController browser(folder.path(), ViewMode::full);
        browser.finishLoad(browser.loadToken, items, folder.path());
        EXPECT_EQ(browser.state->mode(), c.mode) << c.photos;
        EXPECT_EQ(browser.state->current(), c.current) << c.photos;
        EXPECT_EQ(browser.startMode, ViewMode::grid);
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
    QScrollBar* bar = tab->grid->verticalScrollBar();
    bar->setValue(bar->maximum());
    auto shownCount = [&] {
        int n = 0;
        for (int item : tab->grid->visibleItems()) n += tab->grid->cellForItem(item)->hasPicture();
        return n;
    };
    QElapsedTimer waited;
    waited.start();
    while (shownCount() == 0 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    ASSERT_GT(shownCount(), 0);
    ASSERT_LT(shownCount(), int(tab->grid->visibleItems().size()));  // the rest still on their way
    otherTab.load(other.path());

    auto allShown = [&] { return shownCount() == int(tab->grid->visibleItems().size()); };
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

        browser->openFull(i, true);
        const QSizeF frame = browser->full->docSize;
        browser->setMode(ViewMode::grid);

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
