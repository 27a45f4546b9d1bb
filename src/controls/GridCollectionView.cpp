/*
 * Shows numbered items as a grid or a single row while keeping cell objects only for those on
 * screen. The data source gives the count, the one common size and the sections; updateScrollBars
 * turns these into section positions, from which item rectangles and ranges are computed in
 * content coordinates. Scrolling, resizing and layout changes then reach updateVisibleCells, which
 * takes back the cells that left and asks the source for new ones. Clicks, Select All and the
 * rubber band build a new set of flags and hand it to applyUserSelection, which updates the view
 * before telling the source.
 */
#include "controls/GridCollectionView.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

GridCollectionView::GridCollectionView(Direction direction, QWidget* parent)
    : QAbstractScrollArea(parent), direction_(direction) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Qt no longer erases the viewport before painting, so paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    if (direction_ == Direction::vertical) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

GridCollectionView::~GridCollectionView() = default;

void GridCollectionView::registerCell(const QString& identifier, CellFactory factory) {
    factories_[identifier] = std::move(factory);
}

// Returns null for an identifier that has neither a free cell nor a factory. The number and
// selection are written on both paths, because a pooled cell comes back without a valid item.
std::shared_ptr<GridCell> GridCollectionView::makeItem(const QString& identifier, int item) {
    std::shared_ptr<GridCell> cell;
    auto& free = pool_[identifier];
    if (!free.empty()) {
        cell = std::move(free.back());
        free.pop_back();
    } else {
        auto factory = factories_.find(identifier);
        if (factory == factories_.end()) return nullptr;
        cell = factory->second();
        // Remembers the pool by the cell's address, so that recycle can find it. The entry stays
        // while the cell is pooled, so it is written once per cell.
        cellIds_[cell.get()] = identifier;
    }
    cell->view_ = this;
    cell->item_ = item;
    cell->selected_ = isSelected(item);
    // Called directly after setting the field, so the cell's look is brought in line even when a
    // reused cell happens to have the same state as before.
    cell->updateSelection();
    return cell;
}

void GridCollectionView::setItemSpacing(int spacing) { itemSpacing_ = spacing; invalidateLayout(); }
void GridCollectionView::setLineSpacing(int spacing) { lineSpacing_ = spacing; invalidateLayout(); }
void GridCollectionView::setSectionInsets(const QMargins& insets) { insets_ = insets; invalidateLayout(); }

void GridCollectionView::setBackgroundColour(const QColor& colour) {
    background_ = colour;
    viewport()->update();
}

// Reads everything from the source again. Selection flags stay with their numbers: going from 10
// items to 6 drops the flags of 6 to 9, and growing adds unselected items. The source is not told
// of selection lost this way.
void GridCollectionView::reloadData() {
    // Comes before the new count is read, so cells are given back under the numbers they were
    // shown with.
    recycleAll();
    // Item numbers change meaning: every prefetch made for the old numbers is void.
    if (!prefetched_.empty()) {
        const std::vector<int> old(prefetched_.begin(), prefetched_.end());
        // Emptied before the source is called, and so that updateVisibleCells later asks for the
        // surrounding items again, even where the numbers are the same.
        prefetched_.clear();
        if (source_) source_->cancelPrefetching(this, old);
    }
    count_ = source_ ? std::max(0, source_->numberOfItems(this)) : 0;
    sectionSizes_ = source_ && direction_ == Direction::vertical ? source_->sectionSizes(this) : std::vector<int>{};
    headerHeight_ = source_ && direction_ == Direction::vertical ? std::max(0, source_->headerHeight(this)) : 0;
    // Sections that do not add up to the items are no sections at all.
    int sum = 0;
    for (int n : sectionSizes_) sum += std::max(0, n);
    // With sizes 3 and 4 but 8 items, the grid falls back to one section of 8. An empty view gets
    // one section of 0, which layoutSections skips.
    if (sectionSizes_.empty() || sum != count_) sectionSizes_ = {count_};
    selected_.resize(count_, 0);
    selectedCount_ = int(std::count(selected_.begin(), selected_.end(), 1));
    if (anchor && *anchor >= count_) anchor.reset();
    invalidateLayout();
}

// The old size and column count are taken first, to tell whether cells must be rebuilt. Scroll
// bars come before cells, because updateScrollBars also rebuilds the sections that the visible
// range is read from.
void GridCollectionView::invalidateLayout() {
    const QSize oldSize = itemSize_;
    const int oldColumns = columns();
    if (source_) {
        const QSize s = source_->sizeForItems(this);
        // At least one pixel each way, so that an empty size from the source does not make an item
        // vanish or leave the strides to the spacing alone.
        itemSize_ = QSize(std::max(1, s.width()), std::max(1, s.height()));
    }
    // Cells that may sit elsewhere now are laid out afresh; an unchanged grid keeps them.
    if (itemSize_ != oldSize || columns() != oldColumns) recycleAll();
    updateScrollBars();
    updateVisibleCells();
    viewport()->update();
}

// A row of n items has n − 1 gaps, so one spacing is added to the width before dividing. With
// 100-pixel items, 12-pixel spacing and 436 pixels inside the insets, 448 / 112 gives 4. A view
// too narrow for one item still has one column, which keeps later divisions by the column count
// valid.
int GridCollectionView::columns() const {
    if (direction_ == Direction::horizontal) return std::max(1, count_);
    const int inner = viewport()->width() - insets_.left() - insets_.right();
    return std::max(1, (inner + itemSpacing_) / (itemSize_.width() + itemSpacing_));
}

// Gives a null rectangle for a number out of range; scrollToItem relies on that to do nothing.
QRect GridCollectionView::itemRect(int item) const {
    if (item < 0 || item >= count_) return QRect();
    if (direction_ == Direction::horizontal)
        return QRect(insets_.left() + item * (itemSize_.width() + itemSpacing_), insets_.top(),
                     itemSize_.width(), itemSize_.height());
    const Section* s = sectionOf(item);
    if (!s) return QRect();
    const int c = columns();
    // Counted from the section's start, since a section begins on a new row. With 3 columns, item
    // 9 in a section that starts at 5 is local 4, so row 1, column 1.
    const int local = item - s->first, row = local / c, column = local % c;
    return QRect(insets_.left() + column * (itemSize_.width() + itemSpacing_),
                 s->itemsTop + row * (itemSize_.height() + lineSpacing_), itemSize_.width(),
                 itemSize_.height());
}

QRect GridCollectionView::headerRect(int section) const {
    if (headerHeight_ == 0) return QRect();
    // Searched by the source's number, not used as an index, because sections without items are
    // missing from the list.
    for (const Section& s : sections_)
        if (s.index == section) return QRect(0, s.top, viewport()->width(), headerHeight_);
    return QRect();
}

// Lays the sections out one under the other: the header, the top inset, the rows of items,
// the bottom inset. Sections without items take no room.
void GridCollectionView::layoutSections() {
    sections_.clear();
    if (direction_ != Direction::vertical) return;
    const int c = columns();
    int y = 0, first = 0;
    for (std::size_t n = 0; n < sectionSizes_.size(); ++n) {
        const int count = std::max(0, sectionSizes_[n]);
        if (count == 0) continue;
        Section s;
        s.index = int(n);
        s.first = first;
        s.count = count;
        s.top = y;
        s.itemsTop = y + headerHeight_ + insets_.top();
        // Rounds up: 7 items in 3 columns need 3 rows. With a 30-pixel header, 100-pixel items and
        // spacing and insets of 12, the first section's items start at 42 and its bottom is 42 +
        // 300 + 24 + 12 = 378. That bottom is exclusive and is where the next section starts.
        const int rows = (count + c - 1) / c;
        s.bottom = s.itemsTop + rows * itemSize_.height() + (rows - 1) * lineSpacing_ + insets_.bottom();
        sections_.push_back(s);
        y = s.bottom;
        first += count;
    }
}

// Binary search over sections ordered by first item. It finds the first section that starts after
// the item and steps back one: with starts 0 and 5, item 6 belongs to the one at 5. The last check
// turns down numbers past that section's end.
const GridCollectionView::Section* GridCollectionView::sectionOf(int item) const {
    const auto after = std::upper_bound(sections_.begin(), sections_.end(), item,
                                        [](int i, const Section& s) { return i < s.first; });
    if (after == sections_.begin()) return nullptr;
    const Section& s = *std::prev(after);
    return item < s.first + s.count ? &s : nullptr;
}

QPoint GridCollectionView::contentOffset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

int GridCollectionView::scrollOffset() const {
    return direction_ == Direction::vertical ? verticalScrollBar()->value()
                                             : horizontalScrollBar()->value();
}

QRect GridCollectionView::itemViewportRect(int item) const {
    return itemRect(item).translated(-contentOffset());
}

// Looks up a one-pixel rectangle to get a few candidates, then tests them exactly, because the
// range works in whole rows and strides. A point in a gap, inset or header gives none.
std::optional<int> GridCollectionView::itemAt(const QPoint& viewportPos) const {
    const QPoint p = viewportPos + contentOffset();
    auto [first, last] = itemRangeIn(QRect(p, QSize(1, 1)));
    for (int i = first; i <= last; ++i)
        if (itemRect(i).contains(p)) return i;
    return std::nullopt;
}

// The items whose slots meet a rectangle of content coordinates, as an inclusive range
// (first > last when none).
std::pair<int, int> GridCollectionView::itemRangeIn(const QRect& r) const {
    if (count_ == 0 || r.isEmpty()) return {0, -1};
    if (direction_ == Direction::horizontal) {
        const int stride = itemSize_.width() + itemSpacing_;
        // With a stride of 112 and a left inset of 12, a rectangle from 300 to 699 gives 288 / 112
        // = 2 and 687 / 112 = 6, so items 2 to 6.
        const int first = std::max(0, (r.left() - insets_.left()) / stride);
        const int last = std::min(count_ - 1, std::max(0, (r.right() - insets_.left()) / stride));
        return {first, last};
    }
    const int stride = itemSize_.height() + lineSpacing_;
    const int c = columns();
    int first = -1, last = -1;
    for (const Section& s : sections_) {
        if (s.bottom <= r.top() || s.itemsTop > r.bottom()) continue;
        const int rows = (s.count + c - 1) / c;
        const int firstRow = std::max(0, (r.top() - s.itemsTop) / stride);
        const int lastRow = std::min(rows - 1, (r.bottom() - s.itemsTop) / stride);
        if (firstRow > lastRow) continue;
        if (first < 0) first = s.first + firstRow * c;
        // A full last row would end at column c − 1; the limit keeps a short last row from running
        // into the next section's items.
        last = std::min(s.first + s.count - 1, s.first + lastRow * c + c - 1);
    }
    if (first < 0) return {0, -1};
    return {first, last};
}

void GridCollectionView::updateScrollBars() {
    const QSize vp = viewport()->size();
    // The sections are rebuilt before the ranges are set: a shorter range can clamp the scroll
    // value, which leads through scrollContentsBy to updateVisibleCells, and that reads the
    // sections.
    layoutSections();
    if (direction_ == Direction::vertical) {
        const int height = sections_.empty() ? 0 : sections_.back().bottom;
        verticalScrollBar()->setRange(0, std::max(0, height - vp.height()));
        verticalScrollBar()->setPageStep(vp.height());
        verticalScrollBar()->setSingleStep(std::max(20, itemSize_.height() / 4));
    } else {
        const int width = count_ == 0 ? 0
                                      : insets_.left() + count_ * itemSize_.width() +
                                            (count_ - 1) * itemSpacing_ + insets_.right();
        horizontalScrollBar()->setRange(0, std::max(0, width - vp.width()));
        horizontalScrollBar()->setPageStep(vp.width());
        horizontalScrollBar()->setSingleStep(std::max(20, itemSize_.width() / 2));
    }
}

// The source is called first, while the cell still has its number and picture; prepareForReuse
// comes after it. A cell that was not made by makeItem has no pool and is simply released.
void GridCollectionView::recycle(int item, std::shared_ptr<GridCell> cell) {
    if (source_) source_->didEndDisplaying(this, *cell, item);
    cell->prepareForReuse();
    cell->item_ = -1;
    auto id = cellIds_.find(cell.get());
    if (id != cellIds_.end()) pool_[id->second].push_back(std::move(cell));
}

void GridCollectionView::recycleAll() {
    // Taken out of the member first, so that code called back from recycle finds no cells in the
    // view instead of a map that is being walked.
    auto cells = std::move(cells_);
    cells_.clear();
    for (auto& [item, cell] : cells) recycle(item, std::move(cell));
}

// Makes the cells that came on screen, reuses those that left, and tells the data source
// which items lie just beyond the screen so their thumbnails can be warmed.
void GridCollectionView::updateVisibleCells() {
    const QRect visibleRect(contentOffset(), viewport()->size());
    auto [first, last] = itemRangeIn(visibleRect);
    // Leaving cells go back before new ones are requested, so makeItem can hand them out again in
    // the same pass. For an empty range, 0 to −1, the test holds for any item and all cells are
    // taken back.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (it->first < first || it->first > last) {
            auto cell = std::move(it->second);
            // The number is copied and the entry erased before recycle calls out to the source, so
            // the loop's iterator no longer points at that cell.
            const int item = it->first;
            it = cells_.erase(it);
            recycle(item, std::move(cell));
        } else {
            ++it;
        }
    }
    if (source_) {
        for (int i = first; i <= last; ++i) {
            if (cells_.count(i)) continue;
            auto cell = source_->cellForItem(this, i);
            // An item without a cell stays unpainted, and the source is asked for it again on the
            // next pass.
            if (!cell) continue;
            // Set here again, so that a cell the source did not get from makeItem also knows its
            // view, number and state.
            cell->view_ = this;
            cell->item_ = i;
            cell->selected_ = isSelected(i);
            cells_[i] = std::move(cell);
        }
    }

    // One screen ahead and one behind.
    std::set<int> wanted;
    if (first <= last) {
        // With items 20 to 31 on screen out of 40, the span is 12, and the wanted items are 8 to
        // 19 and 32 to 39.
        const int span = last - first + 1;
        for (int i = std::max(0, first - span); i < first; ++i) wanted.insert(i);
        for (int i = last + 1; i <= std::min(count_ - 1, last + span); ++i) wanted.insert(i);
    }
    std::vector<int> added, removed;
    // Only differences are reported, so a small scroll does not repeat requests. Both sets are
    // sorted, as set_difference needs. Items that have just come on screen are no longer wanted,
    // so they are among the removed; their cells were requested above, before the cancelling.
    std::set_difference(wanted.begin(), wanted.end(), prefetched_.begin(), prefetched_.end(),
                        std::back_inserter(added));
    std::set_difference(prefetched_.begin(), prefetched_.end(), wanted.begin(), wanted.end(),
                        std::back_inserter(removed));
    prefetched_ = std::move(wanted);
    if (source_) {
        if (!removed.empty()) source_->cancelPrefetching(this, removed);
        if (!added.empty()) source_->prefetchItems(this, added);
    }
}

std::vector<int> GridCollectionView::visibleItems() const {
    std::vector<int> items;
    items.reserve(cells_.size());
    for (const auto& [item, cell] : cells_) items.push_back(item);
    return items;
}

// The empty range 0 to −1 comes out as 0.
int GridCollectionView::itemsOnScreen() const {
    const auto [first, last] = itemRangeIn(QRect(contentOffset(), viewport()->size()));
    return std::max(0, last - first + 1);
}

std::shared_ptr<GridCell> GridCollectionView::cellForItem(int item) const {
    auto it = cells_.find(item);
    return it == cells_.end() ? nullptr : it->second;
}

// An item without a cell is not painted, so there is nothing to refresh.
void GridCollectionView::updateItem(int item) {
    if (cells_.count(item)) viewport()->update(itemViewportRect(item));
}

std::vector<int> GridCollectionView::selectedItems() const {
    std::vector<int> items;
    items.reserve(selectedCount_);
    for (int i = 0; i < count_; ++i)
        if (selected_[i]) items.push_back(i);
    return items;
}

bool GridCollectionView::isSelected(int item) const {
    return item >= 0 && item < count_ && selected_[item];
}

// Numbers out of range are ignored. Repeated numbers set the same flag, so the count is taken from
// the flags and not from the list. Items off screen get their state when their cells are made.
void GridCollectionView::setSelectedItems(const std::vector<int>& items) {
    std::fill(selected_.begin(), selected_.end(), 0);
    for (int i : items)
        if (i >= 0 && i < count_) selected_[i] = 1;
    selectedCount_ = int(std::count(selected_.begin(), selected_.end(), 1));
    for (auto& [item, cell] : cells_) cell->setSelected(selected_[item]);
}

void GridCollectionView::selectAll() {
    if (selectable_ && multiple_) applyUserSelection(std::vector<char>(count_, 1));
}

// The one path by which the user's changes reach the source. The given flags become the whole
// selection, not an addition to it.
void GridCollectionView::applyUserSelection(std::vector<char> next) {
    next.resize(count_, 0);
    std::vector<int> added, removed;
    for (int i = 0; i < count_; ++i) {
        if (next[i] && !selected_[i]) added.push_back(i);
        if (!next[i] && selected_[i]) removed.push_back(i);
    }
    // Nothing is reported when the flags come out the same, as happens on many moves of the rubber
    // band.
    if (added.empty() && removed.empty()) return;
    // Flags, count and cells are updated before the source is called, so it can read the new
    // selection from the view. Narrowing items 2 and 5 to 5 alone reports only 2 as deselected.
    selected_ = std::move(next);
    selectedCount_ = int(std::count(selected_.begin(), selected_.end(), 1));
    for (auto& [item, cell] : cells_) cell->setSelected(selected_[item]);
    if (!source_) return;
    if (!removed.empty()) source_->didDeselectItems(this, removed);
    if (!added.empty()) source_->didSelectItems(this, added);
}

// An item given here must be below the count, as one from itemAt is. Ctrl takes precedence over
// Shift, and without multiple selection both act as a plain click.
void GridCollectionView::standardClick(std::optional<int> item, Qt::KeyboardModifiers modifiers) {
    if (!selectable_) return;
    std::vector<char> next = selected_;
    const bool toggle = modifiers & Qt::ControlModifier;
    const bool extend = modifiers & Qt::ShiftModifier;
    if (!item) {
        // A click on empty space clears the selection only when no modifier is held and an empty
        // selection is allowed.
        if (!toggle && !extend && emptySelection_) std::fill(next.begin(), next.end(), 0);
    } else if (toggle && multiple_) {
        next[*item] = !next[*item];
        // When the selection may not be empty, Ctrl-clicking the last selected item leaves it
        // selected.
        if (!emptySelection_ && std::count(next.begin(), next.end(), 1) == 0) next[*item] = 1;
    } else if (extend && multiple_) {
        // Adds this one item only; the run from the anchor is left to onShiftClick.
        next[*item] = 1;
    } else {
        std::fill(next.begin(), next.end(), 0);
        next[*item] = 1;
    }
    applyUserSelection(std::move(next));
}

// The position matters only for a horizontal view. A vertical one moves just far enough to show
// the item with its inset, and not at all when it already fits.
void GridCollectionView::scrollToItem(int item, ScrollPosition position) {
    const QRect r = itemRect(item);
    if (r.isNull()) return;
    if (direction_ == Direction::vertical) {
        QScrollBar* bar = verticalScrollBar();
        const int top = bar->value(), height = viewport()->height();
        const int margin = insets_.top();
        // QRect's bottom is inclusive, hence the + 1 below. An item at 236 with height 100 and a
        // bottom inset of 12 ends at 348, so a 300-pixel viewport at 0 scrolls to 48.
        if (r.top() - margin < top)
            bar->setValue(r.top() - margin);
        else if (r.bottom() + 1 + insets_.bottom() > top + height)
            bar->setValue(r.bottom() + 1 + insets_.bottom() - height);
    } else {
        QScrollBar* bar = horizontalScrollBar();
        if (position == ScrollPosition::centeredHorizontally)
            bar->setValue(r.center().x() - viewport()->width() / 2);
        else if (r.left() < bar->value())
            bar->setValue(r.left() - insets_.left());
        else if (r.right() > bar->value() + viewport()->width())
            bar->setValue(r.right() + insets_.right() - viewport()->width());
    }
    // A scroll bar reports only real changes of its value, so this brings the cells up to date
    // even when it did not move.
    updateVisibleCells();
}

void GridCollectionView::scrollToTop() {
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateVisibleCells();
}

void GridCollectionView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), background_.isValid() ? background_ : palette().base().color());
    const QPoint offset = contentOffset();
    if (source_ && headerHeight_ > 0)
        for (const Section& s : sections_) {
            // Headers span the viewport and exist only in vertical grids, so just the vertical
            // offset applies.
            const QRect header = QRect(0, s.top, viewport()->width(), headerHeight_).translated(0, -offset.y());
            if (header.intersects(event->rect())) source_->paintHeader(this, p, s.index, header);
        }
    for (const auto& [item, cell] : cells_) {
        const QRect r = itemRect(item).translated(-offset);
        if (!r.intersects(event->rect())) continue;
        // Done while painting, so showPicture is used: setPicture would ask for another repaint.
        if (source_ && !cell->hasPicture())
            if (QImage ready = source_->readyPicture(this, item); !ready.isNull()) cell->showPicture(ready);
        // The cell paints from its own origin. Saving and restoring undoes the shift and any pen,
        // clip or transform it leaves behind.
        p.save();
        p.translate(r.topLeft());
        cell->paint(p, QSizeF(r.size()));
        p.restore();
    }
}

// A new width can change the columns. Existing cells are kept, because their places are worked out
// from their numbers when they are painted.
void GridCollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateVisibleCells();
}

void GridCollectionView::scrollContentsBy(int dx, int dy) {
    // The scroll bars already hold their new values here, so the cells for the new strip exist
    // before it is painted.
    updateVisibleCells();
    // Move what is already drawn and paint only the strip that came into view.
    viewport()->scroll(dx, dy);
}

void GridCollectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const std::optional<int> item = itemAt(pos);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    pressPos_ = pos;
    pressItem_ = item;
    deferredSelect_ = false;
    if (shift && item) {
        // A Shift-click extends a run from the anchor; the view changes no selection itself.
        setFocus(Qt::MouseFocusReason);
        if (onShiftClick) onShiftClick(*item, mods & Qt::ControlModifier);
        // With no pressed item, moving on starts no drag and the release selects nothing.
        pressItem_.reset();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // With three items selected, pressing one keeps all three until release, which leaves only
    // that one unless a drag began. Ctrl is left out because it toggles at once.
    if (item && !(mods & Qt::ControlModifier) && isSelected(*item) && selectedCount_ > 1) {
        // Pressing inside a multi-selection may start a drag of all of it; a plain click
        // narrows it on release.
        deferredSelect_ = true;
    } else {
        standardClick(item, mods);
    }
    if (!item && selectable_ && multiple_) {
        // Kept in content coordinates, so the corner stays on the same spot if the view scrolls
        // during the drag.
        bandOrigin_ = pos + contentOffset();
        // Copied after standardClick: a plain press has usually cleared the selection by then,
        // while Ctrl or Shift leaves it for the band to add to.
        bandBase_ = selected_;
    }
    if (item) anchor = *item;
}

void GridCollectionView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (bandOrigin_) {
        updateRubberBand(pos);
        return;
    }
    // The pointer must travel the platform's drag distance first, so a slightly shaky click
    // remains a click.
    if (pressPos_ && pressItem_ && dragEnabled_ && (event->buttons() & Qt::LeftButton) &&
        (pos - *pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cancels the narrowing on release, which would otherwise reduce the selection that was
        // just dragged. Clearing the press position lets a press start only one drag; pressItem_
        // stays, because startDrag takes its picture.
        deferredSelect_ = false;
        pressPos_.reset();
        startDrag();
    }
}

void GridCollectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (deferredSelect_ && pressItem_) standardClick(pressItem_, event->modifiers());
    deferredSelect_ = false;
    pressPos_.reset();
    pressItem_.reset();
    bandOrigin_.reset();
    if (band_) band_->hide();
}

void GridCollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const std::optional<int> item = itemAt(pos);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Qt sends the second press as a double-click event instead of a press, so the selection is
    // handled here too, before onDoubleClick runs.
    standardClick(item, event->modifiers());
    if (item && !shift) anchor = *item;
    if (item && onDoubleClick) onDoubleClick(*item);
}

void GridCollectionView::contextMenuEvent(QContextMenuEvent* event) {
    const std::optional<int> item = itemAt(event->pos());
    if (!item) return;
    // Called before the menu opens, so the owner can adjust the selection or the menu to this
    // item. The view itself selects nothing on a right-click.
    if (onRightClick) onRightClick(*item);
    if (menu_) menu_->popup(event->globalPos());
}

void GridCollectionView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        // The key is used up even when multiple selection is off and nothing changes.
        selectAll();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void GridCollectionView::wheelEvent(QWheelEvent* event) {
    if (direction_ == Direction::horizontal) {
        // A filmstrip scrolls sideways whichever way the wheel turns.
        QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 8 * 2
                                                    : event->pixelDelta();
        // The axis with the larger movement wins, and y on a tie. A usual wheel notch of 120
        // becomes 30 pixels; it is subtracted, so turning away from the user moves back towards
        // the start.
        const int d = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - d);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// The caller owns the result. Selected items without a URL are left out, and null means there is
// nothing to drag.
QMimeData* GridCollectionView::dragMimeData() const {
    if (!source_) return nullptr;
    QList<QUrl> urls;
    for (int i : selectedItems())
        if (auto url = source_->dragURL(const_cast<GridCollectionView*>(this), i)) urls.push_back(*url);
    if (urls.isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

void GridCollectionView::startDrag() {
    QMimeData* mime = dragMimeData();
    if (!mime) return;
    // Created on the heap with a parent, as Qt cleans it up after the drag; setMimeData hands it
    // the data as well.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The pressed item's picture stands for the whole selection. It is fitted into 96 by 96, so
    // 400 by 300 becomes 96 by 72; without a cell or picture the drag has no pixmap from here.
    if (auto cell = pressItem_ ? cellForItem(*pressItem_) : nullptr; cell && cell->hasPicture())
        drag->setPixmap(QPixmap::fromImage(cell->picture().scaled(
            96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Other applications get copies; the photos themselves stay where they are.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void GridCollectionView::updateRubberBand(const QPoint& viewportPos) {
    // Made on first use and then only hidden and shown; the viewport owns it as its parent.
    if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    const QPoint here = viewportPos + contentOffset();
    // Normalized, because the pointer may be above or left of where the band began.
    const QRect content = QRect(*bandOrigin_, here).normalized();
    band_->setGeometry(content.translated(-contentOffset()));
    band_->show();
    // Starts from the selection at the press on each move, so items the band has left again return
    // to their earlier state.
    std::vector<char> next = bandBase_;
    next.resize(count_, 0);
    // The range covers whole rows. In 4 columns, a band over just the second column of the first
    // two rows gives 0 to 7, and the test below keeps 1 and 5.
    auto [first, last] = itemRangeIn(content);
    for (int i = first; i <= last; ++i)
        if (itemRect(i).intersects(content)) next[i] = 1;
    applyUserSelection(std::move(next));
}
