#pragma once
#include "controls/GridCell.h"
#include <QAbstractScrollArea>
#include <QColor>
#include <QMargins>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class GridCollectionView;

class QMimeData;
class QRubberBand;

// What a GridCollectionView asks of its owner. Item numbers run from 0 to the count − 1.
class GridDataSource {
public:
    virtual ~GridDataSource() = default;
    virtual int numberOfItems(GridCollectionView* view) = 0;
    // A configured cell for the item, made with GridCollectionView::makeItem.
    virtual std::shared_ptr<GridCell> cellForItem(GridCollectionView* view, int item) = 0;
    // Every item of a view has this size.
    virtual QSize sizeForItems(GridCollectionView* view) = 0;
    // Sections of a vertical grid, in order: how many items each holds (items are numbered
    // on from one section to the next). None means one section of every item. Read again
    // on reloadData.
    virtual std::vector<int> sectionSizes(GridCollectionView*) { return {}; }
    // The height of the header above each section that has items; 0 for none.
    virtual int headerHeight(GridCollectionView*) { return 0; }
    // Paints a section's header into `rect` (viewport coordinates).
    virtual void paintHeader(GridCollectionView*, QPainter&, int /*section*/, const QRect& /*rect*/) {}
    // Items about to come on screen, and items no longer expected to.
    virtual void prefetchItems(GridCollectionView*, const std::vector<int>&) {}
    virtual void cancelPrefetching(GridCollectionView*, const std::vector<int>&) {}
    // A cell went off screen; it is prepared for reuse right after this call.
    virtual void didEndDisplaying(GridCollectionView*, GridCell&, int) {}
    // The user's selection changes only: a program's own changes are never reported.
    virtual void didSelectItems(GridCollectionView*, const std::vector<int>&) {}
    virtual void didDeselectItems(GridCollectionView*, const std::vector<int>&) {}
    // The file handed out when the item is dragged to another application, or none.
    virtual std::optional<QUrl> dragURL(GridCollectionView*, int) { return std::nullopt; }
    // A picture already at hand for an item whose cell has none yet (its answer is made but
    // not delivered): the cell is painted with it now instead of a frame later.
    virtual QImage readyPicture(GridCollectionView*, int /*item*/) { return {}; }
};

// The collection view of the thumbnail grid (vertical rows, in sections under headers when
// its data source asks for them) and of the filmstrip (one horizontal row). Only the cells on screen exist and are painted; they are reused as the
// view scrolls. A Shift-click extends a run from `anchor` through `onShiftClick`, a
// double-click opens a photo, a right-click reports its item before the menu opens.
class GridCollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Direction { vertical, horizontal };
    enum class ScrollPosition { nearestVerticalEdge, centeredHorizontally };

    explicit GridCollectionView(Direction direction = Direction::vertical,
                                QWidget* parent = nullptr);
    ~GridCollectionView() override;

    std::function<void(int item)> onDoubleClick;
    std::function<void(int item)> onRightClick;
    // The flag is true when Ctrl (the platform's Command) is held too.
    std::function<void(int item, bool adding)> onShiftClick;
    // Where a Shift-extended run starts.
    std::optional<int> anchor;

    void setDataSource(GridDataSource* source) { source_ = source; }
    GridDataSource* dataSource() const { return source_; }
    Direction direction() const { return direction_; }

    using CellFactory = std::function<std::shared_ptr<GridCell>()>;
    void registerCell(const QString& identifier, CellFactory factory);
    // A reused cell when one is free, else a new one from the registered factory.
    std::shared_ptr<GridCell> makeItem(const QString& identifier, int item);

    void setItemSpacing(int spacing);
    void setLineSpacing(int spacing);
    void setSectionInsets(const QMargins& insets);
    void setBackgroundColour(const QColor& colour);
    void setAllowsMultipleSelection(bool allow) { multiple_ = allow; }
    void setAllowsEmptySelection(bool allow) { emptySelection_ = allow; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    // Files can be dragged out, offered for copying only.
    void setDragEnabled(bool enabled) { dragEnabled_ = enabled; }
    // Shown on a right-click over an item; none over empty space.
    void setItemMenu(QMenu* menu) { menu_ = menu; }

    int numberOfItems() const { return count_; }
    void reloadData();
    // Asks the data source for the item size again and lays the cells out anew.
    void invalidateLayout();
    // Items per row (vertical) as laid out now; at least 1.
    int columns() const;
    QSize itemSize() const { return itemSize_; }
    // The item's rectangle in content coordinates, and in viewport coordinates.
    QRect itemRect(int item) const;
    QRect itemViewportRect(int item) const;
    // A section's header in content coordinates; empty when it has none or shows no items.
    QRect headerRect(int section) const;
    std::optional<int> itemAt(const QPoint& viewportPos) const;
    // Items whose cells exist now, ascending.
    std::vector<int> visibleItems() const;
    // How many items the visible area shows at its scroll position: the cells a still
    // screen needs, counted before they are made.
    int itemsOnScreen() const;
    std::shared_ptr<GridCell> cellForItem(int item) const;
    void updateItem(int item);

    // Selection. These are the program's changes: the data source hears nothing of them.
    std::vector<int> selectedItems() const;
    bool isSelected(int item) const;
    int selectedCount() const { return selectedCount_; }
    void setSelectedItems(const std::vector<int>& items);
    // Select All as the user gives it: every item, reported to the data source.
    void selectAll();

    void scrollToItem(int item, ScrollPosition position);
    void scrollToTop();
    // The scroll offset along the view's direction.
    int scrollOffset() const;

    // What a drag of the selection hands to another application: one file URL per
    // selected item that has one; none when no item has.
    QMimeData* dragMimeData() const;

    // The standard selection of a click, as a user's change (used by the mouse handling
    // and by the browser's own tests of it).
    void standardClick(std::optional<int> item, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Where a section with items lies, in content coordinates.
    struct Section {
        int index = 0;             // the data source's number for it
        int first = 0, count = 0;  // its items
        int top = 0, itemsTop = 0, bottom = 0;
    };
    void layoutSections();
    const Section* sectionOf(int item) const;
    void updateScrollBars();
    void updateVisibleCells();
    void recycle(int item, std::shared_ptr<GridCell> cell);
    void recycleAll();
    std::pair<int, int> itemRangeIn(const QRect& contentRect) const;
    QPoint contentOffset() const;
    void applyUserSelection(std::vector<char> next);
    void startDrag();
    void updateRubberBand(const QPoint& viewportPos);

    Direction direction_;
    GridDataSource* source_ = nullptr;
    std::map<QString, CellFactory> factories_;
    std::map<QString, std::vector<std::shared_ptr<GridCell>>> pool_;
    std::map<GridCell*, QString> cellIds_;
    std::map<int, std::shared_ptr<GridCell>> cells_;
    std::set<int> prefetched_;

    int count_ = 0;
    std::vector<int> sectionSizes_;
    std::vector<Section> sections_;
    int headerHeight_ = 0;
    QSize itemSize_{100, 100};
    int itemSpacing_ = 12;
    int lineSpacing_ = 12;
    QMargins insets_{12, 12, 12, 12};
    QColor background_;
    bool multiple_ = true;
    bool emptySelection_ = true;
    bool selectable_ = true;
    bool dragEnabled_ = false;
    QPointer<QMenu> menu_;

    std::vector<char> selected_;
    int selectedCount_ = 0;

    // Mouse state.
    std::optional<QPoint> pressPos_;
    std::optional<int> pressItem_;
    bool deferredSelect_ = false;
    QRubberBand* band_ = nullptr;
    std::optional<QPoint> bandOrigin_;  // content coordinates
    std::vector<char> bandBase_;
};
