// The grid, the filmstrip and the full view, wired to the browser: the data source that
// makes and fills their cells, the user's selection changes, dragging files out, the
// grid's geometry and thumbnail size, and the preview prefetch around the shown photo.
#include "browser/BrowserViewController.h"
#include "browser/BrowserActions.h"
#include "browser/FullView.h"
#include "browser/GridBar.h"
#include "browser/StatusLine.h"
#include "controls/GridCollectionView.h"
#include "browser/GridGeometry.h"
#include "browser/ThumbCell.h"
#include "controls/ThumbnailRequests.h"
#include "imaging/Decoder.h"
#include "imaging/ImagePipeline.h"
#include "library/MetadataLoader.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QApplication>
#include <QSet>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {
// Filmstrip cells have this fixed size; grid cells follow the size slider and the width of the
// view.
constexpr QSize filmCellSize(112, 78);

// Answers the grid and the filmstrip for the browser. Thumbnails go through a small
// scheduler: cells on screen first, then prefetches, and requests of cells that scrolled
// away are dropped before anything decodes them. The pipeline knows this source as the
// requester of the browser's thumbnails, so a browser cancels only its own.
class BrowserGridSource : public QObject, public GridDataSource {
public:
    // The browser owns the source as its QObject child. The scheduler's limit is twice the number
    // of thumbnail threads, so 8 for 4 threads.
    explicit BrowserGridSource(BrowserViewController* browser)
        : QObject(browser),
          b(browser),
          requests(
              [this](const PhotoRef& photo, int priority, ThumbnailRequests::Done done) {
                  ImagePipeline::shared().thumbnail(photo, priority, std::move(done), this);
              },
              2 * ImagePipeline::thumbThreads()) {}

    // Every request of this browser not delivered yet is dropped; other browsers' go on.
    void cancelThumbnails() {
        // Resetting the scheduler ends its tickets, so both maps are emptied with it. The pipeline
        // is then told to drop what had already been handed over.
        requests.reset();
        cellTickets.clear();
        prefetchTickets.clear();
        ImagePipeline::shared().cancelThumbnails(this);
    }

    BrowserViewController* b;
    ThumbnailRequests requests;
    std::unordered_map<const GridCell*, ThumbnailRequests::Ticket> cellTickets;
    // Keyed by view as well as item, because the grid and the filmstrip share this source and item
    // 5 can be a different photo in each.
    std::map<std::pair<const GridCollectionView*, int>, ThumbnailRequests::Ticket> prefetchTickets;

    // The full view is built after the grid, so until it exists every view counts as the grid.
    bool isFilm(const GridCollectionView* view) const { return b->full && view == b->full->filmstrip; }

    // Turns a view's item into an index in visible(). A grid item is that index already; a
    // filmstrip item is a position in film(). With film {0, 2, 5}, filmstrip item 1 gives 2 and
    // item 3 gives none, while grid item 1 gives 1.
    std::optional<int> photoIndex(const GridCollectionView* view, int n) const {
        int i = n;
        if (isFilm(view)) {
            const std::vector<int>& film = b->state->film();
            if (n < 0 || n >= int(film.size())) return std::nullopt;
            i = film[size_t(n)];
        }
        return b->state->validIndex(i) ? std::optional<int>(i) : std::nullopt;
    }

    int numberOfItems(GridCollectionView* view) override {
        return isFilm(view) ? int(b->state->film().size()) : int(b->state->visible().size());
    }

    QSize sizeForItems(GridCollectionView* view) override {
        return isFilm(view) ? filmCellSize : b->gridCellSize();
    }

    std::shared_ptr<GridCell> cellForItem(GridCollectionView* view, int item) override {
        const std::vector<PhotoRef>& visible = b->state->visible();
        // This has to come before the lookup below, which falls back to photo 0 for an item that
        // no longer maps to a photo and so needs at least one.
        if (visible.empty()) return nullptr;
        const PhotoRef photo = visible[size_t(photoIndex(view, item).value_or(0))];
        std::shared_ptr<GridCell> cell;
        if (isFilm(view)) {
            auto film = std::static_pointer_cast<FilmCell>(view->makeItem(FilmCell::id, item));
            // The path is what a late thumbnail is checked against, so it must be set before the
            // request is made.
            film->representedURL = photo->path;
            film->setTag(Prefs::shared().tagColour(photo->tag));
            cell = film;
        } else {
            auto thumb = std::static_pointer_cast<ThumbCell>(view->makeItem(ThumbCell::id, item));
            thumb->configure(*photo, Prefs::shared().tagColour(photo->tag));
            cell = thumb;
        }
        // A cached thumbnail is set at once and needs no request, so such a cell gets no ticket
        // here.
        const QImage cached = ImagePipeline::shared().cachedThumbnail(*photo);
        if (!cached.isNull()) {
            cell->setPicture(cached);
            return cell;
        }
        // The request holds the cell weakly, so a cell released meanwhile is not kept alive for
        // its image.
        std::weak_ptr<GridCell> weak = cell;
        const QString path = photo->path;
        // High priority puts cells on screen ahead of the low-priority prefetches. The ticket is
        // filed under the cell's address, so that didEndDisplaying can drop the request.
        cellTickets[cell.get()] = requests.request(photo, QueuePriority::high, [weak, path](const QImage& image) {
            auto cell = weak.lock();
            // A late image never lands on a cell that shows another file now.
            if (cell && cell->representedURL == path) cell->setPicture(image);
        });
        return cell;
    }

    void didEndDisplaying(GridCollectionView*, GridCell& cell, int) override {
        auto it = cellTickets.find(&cell);
        // No ticket is normal: the cell may have been filled from the cache.
        if (it == cellTickets.end()) return;
        requests.drop(it->second);
        cellTickets.erase(it);
    }

    void prefetchItems(GridCollectionView* view, const std::vector<int>& items) override {
        for (int n : items) {
            const auto i = photoIndex(view, n);
            if (!i) continue;
            const PhotoRef& photo = b->state->visible()[size_t(*i)];
            if (!ImagePipeline::shared().cachedThumbnail(*photo).isNull()) continue;
            // There is no callback because no cell waits for the image. It is wanted in the
            // pipeline's cache, where cellForItem looks first.
            prefetchTickets[{view, n}] = requests.request(photo, QueuePriority::low, nullptr);
        }
    }

    void cancelPrefetching(GridCollectionView* view, const std::vector<int>& items) override {
        for (int n : items) {
            auto it = prefetchTickets.find({view, n});
            // Items that were already cached, or mapped to no photo, never got a ticket.
            if (it == prefetchTickets.end()) continue;
            requests.drop(it->second);
            prefetchTickets.erase(it);
        }
    }

    void didSelectItems(GridCollectionView* view, const std::vector<int>& added) override {
        if (added.empty()) return;
        // With items 3, 4 and 7 added together, 7 is the highest. The order in which the view
        // reports them does not matter.
        const int highest = *std::max_element(added.begin(), added.end());
        if (!isFilm(view)) {
            b->interacted = true;
            // Takes the view's whole selection and not just the added items, so what was selected
            // before stays selected.
            b->state->setSelection(view->selectedItems());
            // Several at once (a rubber band, Select All): the highest becomes current.
            if (b->state->validIndex(highest)) b->state->setCurrent(highest);
            const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
            // Only a single item added without Shift moves the anchor; a Shift-click or a rubber
            // band over several leaves it where it was.
            if (added.size() == 1 && !shift) view->anchor = added.front();
            return;
        }
        // While syncingFilm is set, a filmstrip change is not taken as the user's choice, so it
        // does not lead back into showIndex.
        if (b->syncingFilm) return;
        if (const auto i = photoIndex(view, highest)) b->showIndex(*i);
    }

    void didDeselectItems(GridCollectionView* view, const std::vector<int>&) override {
        // The selection belongs to the grid; deselecting in the filmstrip leaves the state alone.
        if (!isFilm(view)) b->state->setSelection(view->selectedItems());
    }

    std::optional<QUrl> dragURL(GridCollectionView* view, int item) override {
        // Files are dragged out of the grid only. Its items are indices in visible(), so no
        // mapping is needed.
        if (isFilm(view) || !b->state->validIndex(item)) return std::nullopt;
        return b->state->visible()[size_t(item)]->url();
    }
};

BrowserGridSource* sourceOf(const BrowserViewController& b) {
    // Null until buildGrid has made the grid and given it its source.
    return b.grid ? dynamic_cast<BrowserGridSource*>(b.grid->dataSource()) : nullptr;
}

// The pipeline's answers go to `view`: none arrives once it has gone.
FullViewServices pipelineServices(QObject* view) {
    FullViewServices s;
    s.cachedPreview = [](const PhotoItem& p) { return ImagePipeline::shared().cachedPreview(p); };
    s.cachedThumbnail = [](const PhotoItem& p) { return ImagePipeline::shared().cachedThumbnail(p); };
    s.preview = [view](const PhotoRef& p, int maxPixel, int priority, FullViewServices::ImageDone done) {
        ImagePipeline::shared().preview(p, maxPixel, priority, std::move(done), view);
    };
    s.full = [view](const PhotoRef& p, FullViewServices::ImageDone done) {
        ImagePipeline::shared().full(p, std::move(done), view);
    };
    // Reads the file on the calling thread and writes into the item it is given. metaLoaded is
    // left as it was, so details still fetches the capture time for such a photo.
    s.readSize = [](PhotoItem& p) {
        const Meta meta = MetadataLoader::read(p.path, p.kind);
        p.pixelWidth = meta.width;
        p.pixelHeight = meta.height;
        p.orientation = meta.orientation;
    };
    // The capture time is written through the reference, so the item passed in is itself changed.
    s.details = [](const PhotoRef& copy) {
        // Shown before the folder's metadata arrived, a photo still gives the time it was
        // taken, not the time its file was last changed.
        if (!copy->metaLoaded) copy->captured = MetadataLoader::read(copy->path, copy->kind).captured;
        return MetadataLoader::details(*copy);
    };
    s.histogram = [](const QImage& image) {
        // The decoder's bins are doubles; they are narrowed to the floats this service returns.
        const QVector<double> bins = Decoder::histogram(image);
        return std::vector<float>(bins.begin(), bins.end());
    };
    return s;
}

// A slider holds whole numbers; a fractional size set by the + and − keys is kept beside
// it for as long as the slider still shows it.
constexpr const char* exactValue = "exactValue";
}  // namespace

void BrowserViewController::buildGrid() {
    grid = new GridCollectionView(GridCollectionView::Direction::vertical, gridScroll);
    auto* holder = new QVBoxLayout(gridScroll);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(grid);
    grid->setBackgroundColour(Theme::bg());
    // The same gap that GridGeometry defines, so the spacing on screen follows the constant kept
    // with the column and cell size calculations.
    grid->setItemSpacing(int(GridGeometry::gap));
    grid->setLineSpacing(int(GridGeometry::gap));
    grid->setSectionInsets(QMargins(12, 12, 12, 12));
    grid->setAllowsMultipleSelection(true);
    grid->setAllowsEmptySelection(true);
    grid->setDragEnabled(true);
    // Registered before the data source is set, because cellForItem asks the grid for cells by
    // this id and casts them to ThumbCell.
    grid->registerCell(ThumbCell::id, [] { return std::make_shared<ThumbCell>(); });
    grid->setDataSource(new BrowserGridSource(this));
    // The grid is this browser's child: its callbacks never outlive the browser.
    grid->onDoubleClick = [this](int i) {
        // The index may be out of range by now, so it is checked. The photo becomes current before
        // the mode changes, so the full view opens on it.
        if (!state->validIndex(i)) return;
        state->setCurrent(i);
        setMode(ViewMode::full);
    };
    grid->onShiftClick = [this](int i, bool adding) { selectRun(i, adding); };
    grid->onRightClick = [this](int i) {
        // A right-click inside the selection keeps it for the menu.
        if (!state->isSelected(i)) state->setSelection({i});
        if (state->validIndex(i)) state->setCurrent(i);
    };
}

void BrowserViewController::buildFull() {
    // Built with empty services first, because the real ones need the finished view as the
    // receiver of the pipeline's answers.
    full = new FullView(FullViewServices{}, fullStage);
    full->setServices(pipelineServices(full));
    auto* holder = new QVBoxLayout(fullStage);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(full);
    // The filmstrip shares the grid's source, so buildGrid must have run before this.
    full->filmstrip->setDataSource(sourceOf(*this));
    // The full view is this browser's child: its callbacks never outlive the browser.
    full->scroll->onWheel = [this](QWheelEvent* event) { return wheel(event); };
    full->onBack = [this] { setMode(ViewMode::grid); };
    full->onDecoded = [this](double ms, const QString& what) {
        statusBar->noteDecode(ms, what);
    };
    full->info->onTag = [this](int tag) { actions->run(BrowserActions::tagCommand(tag)); };
    full->info->onZoom = [this](std::optional<int> index) {
        // The zoom index is kept while Fill is on: none at index 2 asks for Fill with index 2
        // still set.
        full->setZoom({!index, index.value_or(full->zoom().index), std::nullopt});  // none is Fill
    };
    full->info->onEditColours = [this] { editColours(); };
    applyPanels();
}

void BrowserViewController::cancelThumbnails() {
    // Does nothing before the grid exists.
    if (auto* source = sourceOf(*this)) source->cancelThumbnails();
}

void BrowserViewController::applyPanels() {
    if (!full) return;
    // A panel switched off in the settings gets no room at all.
    full->setFilmHeight(Prefs::shared().showFilmstrip() ? 96 : 0);
    full->setInfoWidth(Prefs::shared().showInfo() ? 282 : 0);
}

void BrowserViewController::scrollGridToTop() { grid->scrollToTop(); }

double BrowserViewController::gridClipWidth() const { return grid->viewport()->width(); }

// An exact value counts only while it rounds to what the slider shows. With 153.4 stored and the
// slider at 153 the answer is 153.4; once the user drags to 160, it is 160. Before the bar is
// built, the stored preference is used.
double BrowserViewController::sliderValue() const {
    if (!gridBar) return Prefs::shared().thumbSize();
    const QVariant exact = gridBar->sizeSlider()->property(exactValue);
    if (exact.isValid() && int(std::lround(exact.toDouble())) == gridBar->sizeSlider()->value()) return exact.toDouble();
    return gridBar->sizeSlider()->value();
}

int BrowserViewController::gridColumns() const { return GridGeometry::columns(gridClipWidth(), sliderValue()); }

// Uses the same width and size as gridColumns, so the cells and the column count agree.
QSize BrowserViewController::gridCellSize() const { return GridGeometry::cellSize(gridClipWidth(), sliderValue()); }

double BrowserViewController::thumbTarget(int columns) const {
    return GridGeometry::thumbTarget(gridClipWidth(), columns);
}

void BrowserViewController::gridResized() {
    // The range comes first: a narrower window can lower the slider's value, and the layout reads
    // its cell size from that value.
    updateSizeRange();
    grid->invalidateLayout();
}

void BrowserViewController::updateSizeRange() {
    const double maximum = GridGeometry::sliderMaximum(gridClipWidth());
    // Lowering the maximum can move the slider, which would otherwise announce a size the user did
    // not choose.
    const QSignalBlocker quiet(gridBar->sizeSlider());
    // Read before the range changes, since the new maximum may clamp the slider.
    const double value = sliderValue();
    // Rounded up so that the largest size stays reachable: 301.6 gives 302, which is also what
    // 301.6 rounds to. If an earlier size of 340.5 is clamped to 302, the exact value no longer
    // matches and is cleared below.
    gridBar->sizeSlider()->setMaximum(int(std::ceil(maximum)));
    // Keep a fractional value through the range change.
    if (int(std::lround(value)) != gridBar->sizeSlider()->value()) gridBar->sizeSlider()->setProperty(exactValue, QVariant());
}

void BrowserViewController::nudgeThumbs(bool bigger) {
    // Brings the slider's range in line with the present width before the limits are tested.
    updateSizeRange();
    const int c = gridColumns();
    // Bigger thumbnails mean fewer columns: from 5 columns, bigger aims for 4 and smaller for 6.
    // The size is then worked out from that count, so one key press changes the grid by a whole
    // column.
    const int n = bigger ? c - 1 : c + 1;
    const double t = thumbTarget(n);
    const double maximum = GridGeometry::sliderMaximum(gridClipWidth());
    // A step that would leave no column, or a size outside the slider's range, beeps and changes
    // nothing.
    if (n < 1 || t < gridBar->sizeSlider()->minimum() || t > maximum) {
        QApplication::beep();
        return;
    }
    {
        // The slider stays quiet here because sizeChanged is called by hand below, once both the
        // exact value and the rounded one are in place.
        const QSignalBlocker quiet(gridBar->sizeSlider());
        gridBar->sizeSlider()->setProperty(exactValue, t);
        gridBar->sizeSlider()->setValue(int(std::lround(t)));
    }
    sizeChanged();
    // The new layout moves the rows, so the current photo is brought back into view last.
    scrollToCurrent();
}

void BrowserViewController::sizeChanged() {
    // The stored size is held within fixed limits, whatever maximum the present window gives the
    // slider.
    Prefs::shared().setThumbSize(std::clamp(sliderValue(), GridGeometry::sliderMinimum, GridGeometry::storedMaximum));
    updateSizeRange();
    grid->invalidateLayout();
}

void BrowserViewController::prefetch(int around) {
    const int maxPixel = full->previewPixels();
    const std::vector<int>& film = state->film();
    QSet<QString> keep;
    // Neighbours are counted along the filmstrip, not in visible(). A photo that is not in the
    // film is treated as standing at its start.
    const int p = state->filmPosition(around).value_or(0);
    // Looks further ahead than back. From film position 10 the order is 11, 12, 13, 9, 14, 8, with
    // only 11 at high priority; from position 0 the two negative steps are skipped.
    for (int d : {+1, +2, +3, -1, +4, -2}) {
        const int position = p + d;
        if (position < 0 || position >= int(film.size())) continue;
        const int i = film[size_t(position)];
        if (!state->validIndex(i)) continue;
        const PhotoRef& photo = state->visible()[size_t(i)];
        keep.insert(photo->path);
        // These kinds get no preview request, though their paths are still in the keep set.
        if (photo->kind == MediaKind::gif || photo->kind == MediaKind::video) continue;
        ImagePipeline::shared().preview(photo, maxPixel, d == +1 ? QueuePriority::high : QueuePriority::low, nullptr);
    }
    if (state->validIndex(around)) keep.insert(state->visible()[size_t(around)]->path);
    // Comes last, when the shown photo and its neighbours are all in the keep set, so their
    // previews are not cancelled with those of photos left behind.
    ImagePipeline::shared().cancelPreviews(keep);
}

void BrowserViewController::refreshFullViewColours() {
    // A colour change can come before the full view is built; there is nothing to refresh then.
    if (!full) return;
    full->info->refreshColours();
    full->refreshTag();
}

// The full-view bar is built before the full view itself.
QString BrowserViewController::fullZoomText() const { return full ? full->zoomText() : QStringLiteral("Fill"); }
QRectF BrowserViewController::gridFrame() const { return QRectF(grid->geometry()); }

// The visible part in the coordinates of the scrolled content: scrolled down by 400, a 900 by 600
// viewport gives a rectangle from (0, 400) of that size.
QRectF BrowserViewController::gridClipBounds() const {
    return QRectF(QPointF(0, grid->scrollOffset()), QSizeF(grid->viewport()->size()));
}

QSizeF BrowserViewController::gridItemSize() const { return QSizeF(grid->itemSize()); }

void BrowserViewController::sidebarOpen(const QString& folderPath) {
    // The mode changes before the folder does, so a folder opened from the sidebar starts in the
    // grid.
    setMode(ViewMode::grid);
    load(folderPath);
}

void BrowserViewController::sidebarOpenInNewTab(const QString& folderPath) {
    // Without a host that opens tabs, the request is ignored.
    if (onOpenInNewTab) onOpenInNewTab(folderPath);
}
