#include "controls/GridCollectionView.h"
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A cell that paints nothing: the view's own behaviour is what is tested.
struct PlainCell : GridCell {
    static constexpr const char* id = "PlainCell";
    void paint(QPainter&, const QSizeF&) const override {}
};

// A data source that records what the view asks and reports.
struct FakeSource : GridDataSource {
    int count = 0;
    QSize size{100, 132};
    std::vector<int> sections;  // none: one section
    int header = 0;
    std::vector<int> headersPainted;
    int made = 0;
    std::vector<int> ended, prefetched, cancelled, selectedReports, deselectedReports;

    int numberOfItems(GridCollectionView*) override { return count; }
    std::shared_ptr<GridCell> cellForItem(GridCollectionView* view, int item) override {
        ++made;
        auto cell = view->makeItem(PlainCell::id, item);
        cell->representedURL = QString::number(item);
        return cell;
    }
    QSize sizeForItems(GridCollectionView*) override { return size; }
    std::vector<int> sectionSizes(GridCollectionView*) override { return sections; }
    int headerHeight(GridCollectionView*) override { return header; }
    void paintHeader(GridCollectionView*, QPainter&, int section, const QRect&) override {
        headersPainted.push_back(section);
    }
    void prefetchItems(GridCollectionView*, const std::vector<int>& items) override {
        prefetched.insert(prefetched.end(), items.begin(), items.end());
    }
    void cancelPrefetching(GridCollectionView*, const std::vector<int>& items) override {
        cancelled.insert(cancelled.end(), items.begin(), items.end());
    }
    void didEndDisplaying(GridCollectionView*, GridCell&, int item) override { ended.push_back(item); }
    void didSelectItems(GridCollectionView*, const std::vector<int>& items) override {
        selectedReports.insert(selectedReports.end(), items.begin(), items.end());
    }
    void didDeselectItems(GridCollectionView*, const std::vector<int>& items) override {
        deselectedReports.insert(deselectedReports.end(), items.begin(), items.end());
    }
    std::map<int, QImage> ready;  // pictures at hand, by item
    std::vector<int> readyAsked;
    QImage readyPicture(GridCollectionView*, int item) override {
        readyAsked.push_back(item);
        auto it = ready.find(item);
        return it == ready.end() ? QImage() : it->second;
    }
    std::optional<QUrl> dragURL(GridCollectionView*, int item) override {
        if (item >= count - 1) return std::nullopt;  // the last item has no file
        return QUrl::fromLocalFile(QString("/photos/%1.jpg").arg(item));
    }
};

struct Grid {
    FakeSource source;
    GridCollectionView view;
    explicit Grid(int count, GridCollectionView::Direction d = GridCollectionView::Direction::vertical)
        : view(d) {
        source.count = count;
        view.registerCell(PlainCell::id, [] { return std::make_shared<PlainCell>(); });
        view.setDataSource(&source);
        view.resize(600, 400);
        view.show();
        view.reloadData();
    }
    QPoint centre(int item) { return view.itemViewportRect(item).center(); }
};
}  // namespace

TEST(GridCollectionView, OnlyCellsOnScreenExistAndScrolledAwayOnesAreReused) {
    Grid g(10000);
    const int columns = g.view.columns();
    ASSERT_GE(columns, 4);
    const auto first = g.view.visibleItems();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0);
    EXPECT_EQ(g.view.itemsOnScreen(), int(first.size()));
    EXPECT_LT(first.size(), 40u);  // a screenful, not ten thousand
    // The screen after this one is prefetched; nothing has been cancelled yet.
    EXPECT_FALSE(g.source.prefetched.empty());
    EXPECT_GT(g.source.prefetched.front(), first.back());

    g.view.verticalScrollBar()->setValue(g.view.verticalScrollBar()->maximum());
    const auto last = g.view.visibleItems();
    EXPECT_EQ(last.back(), 9999);
    EXPECT_LT(last.size(), 40u);
    // Every cell of the first screen went off screen and was handed back.
    for (int item : first) EXPECT_NE(std::find(g.source.ended.begin(), g.source.ended.end(), item), g.source.ended.end());
    EXPECT_FALSE(g.source.cancelled.empty());
    // Reused cells are configured for the items they now show.
    EXPECT_EQ(g.view.cellForItem(last.back())->representedURL, QString::number(9999));
    EXPECT_LT(g.source.made, 200);
}

TEST(GridCollectionView, ProgramSelectionIsNotReportedButTheUsersIs) {
    Grid g(50);
    g.view.setSelectedItems({1, 3});
    EXPECT_EQ(g.view.selectedItems(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(g.source.selectedReports.empty());
    EXPECT_TRUE(g.source.deselectedReports.empty());
    EXPECT_TRUE(g.view.cellForItem(3)->isSelected());

    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.centre(2));
    EXPECT_EQ(g.view.selectedItems(), std::vector<int>{2});
    EXPECT_EQ(g.source.selectedReports, std::vector<int>{2});
    EXPECT_EQ(g.source.deselectedReports, (std::vector<int>{1, 3}));
    EXPECT_EQ(g.view.anchor, 2);

    // Ctrl (the platform's Command) toggles and moves the anchor.
    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, Qt::ControlModifier, g.centre(5));
    EXPECT_EQ(g.view.selectedItems(), (std::vector<int>{2, 5}));
    EXPECT_EQ(g.view.anchor, 5);
}

TEST(GridCollectionView, ShiftClickGoesToTheCallbackAndChangesNoSelectionItself) {
    Grid g(50);
    g.view.setSelectedItems({0});
    std::vector<std::pair<int, bool>> calls;
    g.view.onShiftClick = [&](int item, bool adding) { calls.push_back({item, adding}); };
    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, g.centre(4));
    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, g.centre(6));
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{4, false}, {6, true}}));
    EXPECT_EQ(g.view.selectedItems(), std::vector<int>{0});
    EXPECT_TRUE(g.source.selectedReports.empty());

    // Without a callback (the filmstrip) a Shift-click does nothing to the selection.
    g.view.onShiftClick = nullptr;
    QTest::mouseClick(g.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, g.centre(7));
    EXPECT_EQ(g.view.selectedItems(), std::vector<int>{0});
}

TEST(GridCollectionView, DoubleClickOpensAndRightClickReportsOnlyOverItems) {
    Grid g(50);
    std::vector<int> opened, rightClicked;
    g.view.onDoubleClick = [&](int item) { opened.push_back(item); };
    g.view.onRightClick = [&](int item) { rightClicked.push_back(item); };
    QTest::mouseDClick(g.view.viewport(), Qt::LeftButton, {}, g.centre(3));
    EXPECT_EQ(opened, std::vector<int>{3});
    EXPECT_EQ(g.view.selectedItems(), std::vector<int>{3});

    auto rightClick = [&](QPoint pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, g.view.viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(g.view.viewport(), &event);
    };
    rightClick(QPoint(2, 2));  // the inset: empty space
    EXPECT_TRUE(rightClicked.empty());
    rightClick(g.centre(7));
    EXPECT_EQ(rightClicked, std::vector<int>{7});
}

TEST(GridCollectionView, RubberBandFromEmptySpaceSelectsWhatItCrosses) {
    Grid g(50);
    const QRect b = g.view.itemViewportRect(1);
    const QPoint start(2, 2);
    QTest::mousePress(g.view.viewport(), Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(b.center()), g.view.viewport()->mapToGlobal(QPointF(b.center())),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(g.view.viewport(), &move);
    QTest::mouseRelease(g.view.viewport(), Qt::LeftButton, {}, b.center());
    EXPECT_TRUE(g.view.isSelected(0) && g.view.isSelected(1));
    EXPECT_EQ(g.view.selectedCount(), 2);
}

TEST(GridCollectionView, FilmstripLaysOutOneRowAndCentresAnItem) {
    Grid g(200, GridCollectionView::Direction::horizontal);
    g.source.size = QSize(112, 78);
    g.view.invalidateLayout();
    EXPECT_EQ(g.view.itemRect(3).y(), g.view.itemRect(150).y());
    g.view.scrollToItem(150, GridCollectionView::ScrollPosition::centeredHorizontally);
    const QRect r = g.view.itemViewportRect(150);
    EXPECT_NEAR(r.center().x(), g.view.viewport()->width() / 2, 1);
    EXPECT_NE(g.view.cellForItem(150), nullptr);
}

TEST(GridCollectionView, DraggingTheSelectionHandsOutOneFileEach) {
    Grid g(10);
    g.view.setSelectedItems({1, 4, 6, 9});
    std::unique_ptr<QMimeData> mime(g.view.dragMimeData());
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->urls(), (QList<QUrl>{QUrl::fromLocalFile("/photos/1.jpg"), QUrl::fromLocalFile("/photos/4.jpg"),
                                         QUrl::fromLocalFile("/photos/6.jpg")}));
    g.view.setSelectedItems({9});
    EXPECT_EQ(g.view.dragMimeData(), nullptr);
}

TEST(GridCollectionView, SectionsStartOnTheirOwnRowUnderTheirHeader) {
    Grid g(0);
    g.source.count = 5000;
    g.source.sections = {7, 0, 4993};  // an empty section takes no room
    g.source.header = 34;
    g.view.setSectionInsets(QMargins(20, 4, 20, 18));
    g.view.setItemSpacing(8);
    g.view.setLineSpacing(12);
    g.view.reloadData();
    const int columns = g.view.columns();
    ASSERT_EQ(columns, 5);  // (600 - 40 + 8) / 108
    EXPECT_EQ(g.view.itemRect(0).topLeft(), QPoint(20, 34 + 4));
    EXPECT_EQ(g.view.itemRect(6).topLeft(), QPoint(20 + 108, 38 + 144));
    // The second section with items begins below the first's last row and its own header.
    const QRect header = g.view.headerRect(2);
    EXPECT_EQ(header.top(), 38 + 2 * 132 + 12 + 18);
    EXPECT_TRUE(g.view.headerRect(1).isEmpty());
    EXPECT_EQ(g.view.itemRect(7).topLeft(), QPoint(20, header.bottom() + 1 + 4));
    EXPECT_EQ(g.view.itemAt(g.view.itemViewportRect(7).center()), 7);
    QTest::qWait(20);
    EXPECT_NE(std::find(g.source.headersPainted.begin(), g.source.headersPainted.end(), 2), g.source.headersPainted.end());

    // Scrolled to the end, only the last rows have cells, and the content ends with them.
    QScrollBar* bar = g.view.verticalScrollBar();
    bar->setValue(bar->maximum());
    const auto visible = g.view.visibleItems();
    EXPECT_EQ(visible.back(), 4999);
    EXPECT_LT(visible.size(), 40u);
    EXPECT_EQ(g.view.itemRect(4999).bottom() + 1 + 18, bar->maximum() + g.view.viewport()->height());
}

// A picture made but not yet delivered is painted in the frame being painted, without asking
// for another; cells that have theirs, or whose picture is not at hand, are left as they are.
TEST(GridCollectionView, PaintingTakesPicturesAlreadyAtHand) {
    Grid g(100);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    g.source.ready[0] = red;
    QImage own(8, 8, QImage::Format_RGB32);
    own.fill(Qt::blue);
    g.view.cellForItem(2)->setPicture(own);
    g.source.ready[2] = red;
    g.source.readyAsked.clear();
    g.view.viewport()->grab();

    EXPECT_EQ(g.view.cellForItem(0)->picture().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(g.view.cellForItem(1)->hasPicture());
    EXPECT_EQ(g.view.cellForItem(2)->picture().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(std::count(g.source.readyAsked.begin(), g.source.readyAsked.end(), 2), 0);
    // Only cells on screen are asked, each once per paint.
    EXPECT_EQ(std::count(g.source.readyAsked.begin(), g.source.readyAsked.end(), 1), 1);
    EXPECT_LE(g.source.readyAsked.size(), g.view.visibleItems().size());
}

namespace {
// A cell that only draws its picture, fitted into its whole size.
struct PictureCell : GridCell {
    void paint(QPainter& p, const QSizeF& size) const override { drawPicture(p, QRectF(QPointF(0, 0), size)); }
};

QImage drawn(const QImage& picture, QSize size) {
    PictureCell cell;
    cell.setPicture(picture);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    cell.paint(p, QSizeF(size));
    return out;
}
}  // namespace

// A thumbnail drawn much smaller is filtered, not sampled: a one-pixel checkerboard turns grey
// instead of a moire of black and white, and areas of colour stay where they were, at any
// reduction and in any pixel format.
TEST(GridCell, ReducedPicturesAreFilteredAndKeepTheirPlaces) {
    QImage checker(448, 336, QImage::Format_RGB32);
    for (int y = 0; y < checker.height(); ++y)
        for (int x = 0; x < checker.width(); ++x) checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    for (int width : {200, 97, 40}) {
        const QImage out = drawn(checker, QSize(width, width * 3 / 4));
        for (int y = 2; y < out.height() - 2; y += 3)
            for (int x = 2; x < out.width() - 2; x += 3) {
                const int grey = qGray(out.pixel(x, y));
                ASSERT_NEAR(grey, 128, 12) << width << " at " << x << "," << y;
            }
    }
    QImage halves(448, 336, QImage::Format_ARGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < halves.height(); ++y)
        for (int x = halves.width() / 2; x < halves.width(); ++x) halves.setPixel(x, y, qRgb(0, 0, 255));
    for (const QImage& picture : {halves, halves.convertToFormat(QImage::Format_RGB888)}) {
        const QImage out = drawn(picture, QSize(100, 75));
        EXPECT_EQ(out.pixelColor(20, 37), QColor(Qt::red));
        EXPECT_EQ(out.pixelColor(80, 37), QColor(Qt::blue));
    }
}
