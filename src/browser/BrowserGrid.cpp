/*
 * Shows the browser's photos as a grid of thumbnails and keeps it, the filmstrip and the full view
 * in step with the shared BrowserState. Clicks and arrow keys change the state; its signals,
 * connected by follow(), come back to slots that update the views, so a change made elsewhere
 * takes the same path. One data source serves both grid and filmstrip, but the filmstrip counts
 * positions in film(), which lead to indexes in visible(). The thumbnail size is held by the bar's
 * slider, with an exact fraction beside it, and column count and cell size are worked out from
 * that and the grid's width.
 */
#include "browser/BrowserGrid.h"
#include "browser/BrowserGridSource.h"
#include "browser/BrowserState.h"
#include "browser/FullView.h"
#include "browser/GridBar.h"
#include "browser/GridGeometry.h"
#include "browser/ThumbCell.h"
#include "controls/GridCollectionView.h"
#include "imaging/ImagePipeline.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {
// A slider holds whole numbers; a fractional size set by the + and − keys is kept beside
// it for as long as the slider still shows it.
constexpr const char* exactValue = "exactValue";
}  // namespace

BrowserGrid::BrowserGrid(BrowserState& state, QWidget* stage, GridBar& bar, FullView& full, QObject* parent)
    : QObject(parent), state_(state), stage_(stage), bar_(bar), full_(full) {
    // Comes first because the rest of the constructor needs the grid: the data source is set on
    // it, cellSize() reads its width, and the event filter lays it out again on a resize.
    build();
    source_ = new BrowserGridSource(state_, [this] { return cellSize(); }, this);
    source_->onUserSelection = [this] { Q_EMIT interacted(); };
    grid_->setDataSource(source_);
    source_->setFilmstrip(full_.filmstrip);
    full_.filmstrip->setDataSource(source_);
    connect(&bar_, &GridBar::sizeChosen, this, [this] { sizeChanged(); });
    stage_->installEventFilter(this);
}

void BrowserGrid::build() {
    grid_ = new GridCollectionView(GridCollectionView::Direction::vertical, stage_);
    auto* holder = new QVBoxLayout(stage_);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(grid_);
    grid_->setBackgroundColour(Theme::bg());
    grid_->setItemSpacing(int(GridGeometry::gap));
    grid_->setLineSpacing(int(GridGeometry::gap));
    grid_->setSectionInsets(QMargins(12, 12, 12, 12));
    grid_->setAllowsMultipleSelection(true);
    grid_->setAllowsEmptySelection(true);
    grid_->setDragEnabled(true);
    grid_->registerCell(ThumbCell::id, [] { return std::make_shared<ThumbCell>(); });
    // The grid lives in this part's stage: its callbacks never outlive the part.
    grid_->onDoubleClick = [this](int i) {
        // The item clicked may lie outside the list, and an invalid index must not become the
        // current photo. The photo is set before the mode, so full view opens on it directly.
        if (!state_.validIndex(i)) return;
        state_.setCurrent(i);
        state_.setMode(ViewMode::full);
    };
    grid_->onShiftClick = [this](int i, bool adding) { selectRun(i, adding); };
    grid_->onRightClick = [this](int i) {
        // A right-click inside the selection keeps it for the menu.
        if (!state_.isSelected(i)) state_.setSelection({i});
        if (state_.validIndex(i)) state_.setCurrent(i);
    };
}

// Until this is called the views do not react to the state or the settings. Calling it twice would
// connect every slot twice.
void BrowserGrid::follow() {
    connect(&state_, &BrowserState::photosChanged, this, &BrowserGrid::followPhotos);
    connect(&state_, &BrowserState::currentChanged, this, &BrowserGrid::followCurrent);
    connect(&state_, &BrowserState::selectionChanged, this, &BrowserGrid::followSelection);
    connect(&state_, &BrowserState::modeChanged, this, &BrowserGrid::followMode);
    connect(&state_, &BrowserState::photosEdited, this, &BrowserGrid::followEdits);
    connect(&Prefs::shared(), &Prefs::changed, this, &BrowserGrid::followSettings);
}

// Watches the stage without swallowing the event. The slider's range is brought up to date before
// the layout is redone, because the new width can lower the largest size allowed and with it the
// current one.
bool BrowserGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stage_ && event->type() == QEvent::Resize) {
        updateSizeRange();
        grid_->invalidateLayout();
    }
    return QObject::eventFilter(watched, event);
}

// ---- Following the state ---------------------------------------------------------------

void BrowserGrid::followPhotos() {
    // The selection is set again after the reload, from the state. The anchor is dropped because
    // it is an index, and in the new list the same number may be a different photo.
    grid_->reloadData();
    grid_->anchor.reset();
    grid_->setSelectedItems(state_.selection());
    reloadFilm();
    if (state_.mode() == ViewMode::full) showCurrent();
}

void BrowserGrid::followCurrent() {
    if (state_.mode() == ViewMode::full) showCurrent();
}

void BrowserGrid::followSelection() {
    // The grid reports the user's own changes to the state first: those are already shown.
    if (grid_->selectedItems() != state_.selection()) grid_->setSelectedItems(state_.selection());
}

// The filmstrip is reloaded for either mode. Entering full view then shows the current photo and
// takes the focus; leaving it empties the player, the GIF view and the display, and brings the
// current photo into sight in the grid.
void BrowserGrid::followMode() {
    reloadFilm();
    if (state_.mode() == ViewMode::full) {
        showCurrent();
        full_.setFocus(Qt::OtherFocusReason);
        return;
    }
    full_.player->clear();
    full_.gifView->clear();
    full_.display(nullptr);
    scrollToCurrent();
    updateSizeRange();
    grid_->invalidateLayout();
    grid_->setFocus(Qt::OtherFocusReason);
}

void BrowserGrid::followEdits() {
    showTagColours();
    full_.refreshTag();
}

void BrowserGrid::followSettings() {
    full_.info->refreshColours();
    full_.refreshTag();
    showTagColours();
}

void BrowserGrid::showCurrent() {
    const PhotoRef photo = state_.currentPhoto();
    // Passed on even when null, so that full view drops the old photo when there is no current
    // one. The rest needs a photo and is skipped then.
    full_.display(photo);
    if (!photo) return;
    Q_EMIT photoShown(photo->name);
    if (const auto position = state_.filmPosition(state_.current())) {
        // Raised while the code itself changes the filmstrip and lowered straight after, which
        // lets the data source tell such a change from one the user makes.
        source_->syncingFilm = true;
        full_.filmstrip->setSelectedItems({*position});
        full_.filmstrip->scrollToItem(*position, GridCollectionView::ScrollPosition::centeredHorizontally);
        source_->syncingFilm = false;
    }
    prefetch(state_.current());
}

void BrowserGrid::reloadFilm() {
    source_->syncingFilm = true;
    full_.filmstrip->reloadData();
    if (const auto position = state_.filmPosition(state_.current())) full_.filmstrip->setSelectedItems({*position});
    source_->syncingFilm = false;
}

// Asks for previews around a photo in order of likely need: from position 10 that is 11, 12, 13,
// 9, 14, 8, with 11 alone at high priority. Positions beyond either end are skipped, and a photo
// that is not in the filmstrip counts as position 0.
void BrowserGrid::prefetch(int around) {
    const int maxPixel = full_.previewPixels();
    const std::vector<int>& film = state_.film();
    QSet<QString> keep;
    const int p = state_.filmPosition(around).value_or(0);
    for (int d : {+1, +2, +3, -1, +4, -2}) {
        const int position = p + d;
        if (position < 0 || position >= int(film.size())) continue;
        const int i = film[size_t(position)];
        if (!state_.validIndex(i)) continue;
        const PhotoRef& photo = state_.visible()[size_t(i)];
        keep.insert(photo->path);
        // GIFs and videos get no preview here, but their paths have already gone into `keep`.
        if (photo->kind == MediaKind::gif || photo->kind == MediaKind::video) continue;
        ImagePipeline::shared().preview(photo, maxPixel, d == +1 ? QueuePriority::high : QueuePriority::low, nullptr);
    }
    // The current photo is not among the offsets above, so it is added here; otherwise its path
    // would be missing from the set of those still wanted.
    if (state_.validIndex(around)) keep.insert(state_.visible()[size_t(around)]->path);
    ImagePipeline::shared().cancelPreviews(keep);
}

// Recolours the cells on screen in place, without a reload that would disturb selection or
// scrolling. The cast gives null for a missing cell or one of another kind, which is passed over.
void BrowserGrid::showTagColours() {
    const auto& visible = state_.visible();
    for (int item : grid_->visibleItems()) {
        if (!state_.validIndex(item)) continue;
        if (auto cell = std::dynamic_pointer_cast<ThumbCell>(grid_->cellForItem(item)))
            cell->setTag(Prefs::shared().tagColour(visible[size_t(item)]->tag));
    }
    const auto& film = state_.film();
    for (int position : full_.filmstrip->visibleItems()) {
        if (position < 0 || position >= int(film.size())) continue;
        // A filmstrip position is not a photo index: film() translates it, and the index found is
        // checked again before it is used.
        const int i = film[size_t(position)];
        if (!state_.validIndex(i)) continue;
        if (auto cell = std::dynamic_pointer_cast<FilmCell>(full_.filmstrip->cellForItem(position)))
            cell->setTag(Prefs::shared().tagColour(visible[size_t(i)]->tag));
    }
}

// ---- Selection and the current photo ---------------------------------------------------

void BrowserGrid::selectRun(int to, bool adding) {
    if (!state_.validIndex(to)) return;
    const int current = state_.current();
    // The run starts at the anchor, else at the current photo, else at the clicked one. The anchor
    // stays put, so with it at 3, a Shift-click on 7 and then on 1 selects from 3 to 7 and then
    // from 3 to 1.
    const int start = grid_->anchor && state_.validIndex(*grid_->anchor) ? *grid_->anchor
                      : state_.validIndex(current)                       ? current
                                                                         : to;
    state_.selectRange(start, to, adding);
    grid_->anchor = start;
    state_.setCurrent(to);
    Q_EMIT interacted();
}

void BrowserGrid::moveByKey(int keyCode, bool extend) {
    if (state_.visible().empty()) return;
    const int across = columns();
    // Down and Up move by one full row. With 5 columns and photo 7 current, Down goes to 12, Up to
    // 2, Left to 6 and Right to 8. Keys other than Left, Right and Down count as Up, so the caller
    // must pass arrow keys only.
    const int offset = keyCode == Qt::Key_Left    ? -1
                       : keyCode == Qt::Key_Right ? 1
                       : keyCode == Qt::Key_Down  ? across
                                                  : -across;
    const int start = state_.validIndex(state_.current()) ? state_.current() : 0;
    const int target = start + offset;
    // A step past either end beeps and changes nothing; it is not cut short to the first or last
    // photo.
    if (!state_.validIndex(target)) {
        QApplication::beep();
        return;
    }
    // Shift extends the run from the anchor; a plain arrow starts a new one at the target.
    int anchor = target;
    // With the anchor at 4 and photo 6 current, Shift+Right selects 4 to 7 and keeps the anchor,
    // while a plain Right selects 7 alone and moves the anchor there.
    if (extend) anchor = grid_->anchor && state_.validIndex(*grid_->anchor) ? *grid_->anchor : start;
    grid_->anchor = anchor;
    state_.selectRange(anchor, target, false);
    state_.setCurrent(target);
    scrollToCurrent();
}

void BrowserGrid::selectAll() { grid_->selectAll(); }

void BrowserGrid::scrollToTop() { grid_->scrollToTop(); }

void BrowserGrid::scrollToCurrent() {
    if (state_.currentPhoto())
        grid_->scrollToItem(state_.current(), GridCollectionView::ScrollPosition::nearestVerticalEdge);
}

void BrowserGrid::cancelThumbnails() { source_->cancelThumbnails(); }

// ---- Thumbnail size --------------------------------------------------------------------

double BrowserGrid::clipWidth() const { return grid_->viewport()->width(); }

// The exact size counts while it rounds to what the slider shows: 187.4 is used while the slider
// stands at 187. Once the slider is dragged to 190 the two disagree and 190 is used, so a stale
// fraction needs no clearing.
double BrowserGrid::sliderValue() const {
    const QSlider* slider = bar_.sizeSlider();
    const QVariant exact = slider->property(exactValue);
    if (exact.isValid() && int(std::lround(exact.toDouble())) == slider->value()) return exact.toDouble();
    return slider->value();
}

int BrowserGrid::columns() const { return GridGeometry::columns(clipWidth(), sliderValue()); }

QSize BrowserGrid::cellSize() const { return GridGeometry::cellSize(clipWidth(), sliderValue()); }

void BrowserGrid::updateSizeRange() {
    QSlider* slider = bar_.sizeSlider();
    const double maximum = GridGeometry::sliderMaximum(clipWidth());
    // Lowering the maximum can pull the slider's value down with it. The signals are held back so
    // that this does not pass for a size chosen by the user.
    const QSignalBlocker quiet(slider);
    const double value = sliderValue();
    slider->setMaximum(int(std::ceil(maximum)));
    // Keep a fractional value through the range change.
    if (int(std::lround(value)) != slider->value()) slider->setProperty(exactValue, QVariant());
}

void BrowserGrid::nudgeThumbs(bool bigger) {
    updateSizeRange();
    QSlider* slider = bar_.sizeSlider();
    const int c = columns();
    // Bigger thumbnails mean one column fewer, and smaller ones one more. The step is by columns,
    // so each press changes the layout, which a fixed step in size might not.
    const int n = bigger ? c - 1 : c + 1;
    const double t = GridGeometry::thumbTarget(clipWidth(), n);
    const double maximum = GridGeometry::sliderMaximum(clipWidth());
    if (n < 1 || t < slider->minimum() || t > maximum) {
        QApplication::beep();
        return;
    }
    {
        // The fraction and the rounded value are set together with signals off, since between the
        // two they may disagree. sizeChanged() is then called once, by hand, after the blocker has
        // gone.
        const QSignalBlocker quiet(slider);
        slider->setProperty(exactValue, t);
        slider->setValue(int(std::lround(t)));
    }
    sizeChanged();
    scrollToCurrent();
}

void BrowserGrid::sizeChanged() {
    // The clamp applies to the stored setting and does not move the slider. This is the common end
    // for a size chosen in the bar and one set by nudgeThumbs().
    Prefs::shared().setThumbSize(std::clamp(sliderValue(), GridGeometry::sliderMinimum, GridGeometry::storedMaximum));
    updateSizeRange();
    grid_->invalidateLayout();
}
