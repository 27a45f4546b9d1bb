/*
 * Fills the cells of two views, the grid and the filmstrip, from one list of visible photos. An
 * item number is first turned into an index into that list, and a cell then takes its picture from
 * the pipeline's cache or asks the scheduler for it. Tickets of open requests are kept by cell and
 * by prefetched item, so that they can be dropped when a cell leaves the screen or a prefetch is
 * called off. Selection changes go the other way, from the views into the browser's state.
 */
#include "browser/BrowserGridSource.h"
#include "browser/BrowserState.h"
#include "browser/ThumbCell.h"
#include "imaging/ImagePipeline.h"
#include "library/Prefs.h"
#include <QGuiApplication>
#include <algorithm>

namespace {
constexpr QSize filmCellSize(112, 78);
}  // namespace

BrowserGridSource::BrowserGridSource(BrowserState& state, std::function<QSize()> cellSize, QObject* parent)
    : QObject(parent),
      state_(state),
      cellSize_(std::move(cellSize)),
      requests_(
          [this](const PhotoRef& photo, int priority, ThumbnailRequests::Done done) {
              // The requester passed here is the one cancelThumbnails() names, which ties the two
              // calls together.
              ImagePipeline::shared().thumbnail(photo, priority, std::move(done), this);
          },
          2 * ImagePipeline::thumbThreads()) {}

// The scheduler is emptied before the pipeline is told to cancel. The tickets go with it, since
// they refer to requests it no longer holds.
void BrowserGridSource::cancelThumbnails() {
    requests_.reset();
    cellTickets_.clear();
    prefetchTickets_.clear();
    ImagePipeline::shared().cancelThumbnails(this);
}

// A grid item is already a visible index; a filmstrip item goes through the film. With a film of
// {4, 7, 9}, item 1 gives 7 and item 3 gives nothing.
std::optional<int> BrowserGridSource::photoIndex(const GridCollectionView* view, int n) const {
    int i = n;
    if (isFilm(view)) {
        const std::vector<int>& film = state_.film();
        if (n < 0 || n >= int(film.size())) return std::nullopt;
        i = film[size_t(n)];
    }
    return state_.validIndex(i) ? std::optional<int>(i) : std::nullopt;
}

int BrowserGridSource::numberOfItems(GridCollectionView* view) {
    return isFilm(view) ? int(state_.film().size()) : int(state_.visible().size());
}

QSize BrowserGridSource::sizeForItems(GridCollectionView* view) { return isFilm(view) ? filmCellSize : cellSize_(); }

std::shared_ptr<GridCell> BrowserGridSource::cellForItem(GridCollectionView* view, int item) {
    const std::vector<PhotoRef>& visible = state_.visible();
    if (visible.empty()) return nullptr;
    // An item without a photo falls back to the first one, which exists because the list is not
    // empty here.
    const PhotoRef photo = visible[size_t(photoIndex(view, item).value_or(0))];
    std::shared_ptr<GridCell> cell;
    if (isFilm(view)) {
        auto film = std::static_pointer_cast<FilmCell>(view->makeItem(FilmCell::id, item));
        // The late-image check below compares this path, so it must be set before the request goes
        // out.
        film->representedURL = photo->path;
        film->setTag(Prefs::shared().tagColour(photo->tag));
        cell = film;
    } else {
        auto thumb = std::static_pointer_cast<ThumbCell>(view->makeItem(ThumbCell::id, item));
        thumb->configure(*photo, Prefs::shared().tagColour(photo->tag));
        cell = thumb;
    }
    const QImage cached = ImagePipeline::shared().cachedThumbnail(*photo);
    if (!cached.isNull()) {
        cell->setPicture(cached);
        return cell;
    }
    // A waiting request must not keep a discarded cell alive.
    std::weak_ptr<GridCell> weak = cell;
    const QString path = photo->path;
    // Every cell of a still screen is asked for at once, so the screen fills in one pass;
    // a fast scroll leaves at most a screenful of decodes for cells gone by.
    requests_.setMaxInFlight(std::max(2 * ImagePipeline::thumbThreads(), view->itemsOnScreen()));
    cellTickets_[cell.get()] = requests_.request(photo, QueuePriority::high, [weak, path](const QImage& image) {
        auto cell = weak.lock();
        // A late image never lands on a cell that shows another file now.
        if (cell && cell->representedURL == path) cell->setPicture(image);
    });
    return cell;
}

QImage BrowserGridSource::readyPicture(GridCollectionView* view, int item) {
    const std::optional<int> i = photoIndex(view, item);
    return i ? ImagePipeline::shared().cachedThumbnail(*state_.visible()[size_t(*i)]) : QImage();
}

// A cell filled straight from the cache may have no ticket, which is normal.
void BrowserGridSource::didEndDisplaying(GridCollectionView*, GridCell& cell, int) {
    auto it = cellTickets_.find(&cell);
    if (it == cellTickets_.end()) return;
    requests_.drop(it->second);
    cellTickets_.erase(it);
}

void BrowserGridSource::prefetchItems(GridCollectionView* view, const std::vector<int>& items) {
    for (int n : items) {
        const auto i = photoIndex(view, n);
        if (!i) continue;
        const PhotoRef& photo = state_.visible()[size_t(*i)];
        if (!ImagePipeline::shared().cachedThumbnail(*photo).isNull()) continue;
        // There is no callback because no cell waits for the picture. The view is part of the key,
        // as both views can prefetch the same item number.
        prefetchTickets_[{view, n}] = requests_.request(photo, QueuePriority::low, nullptr);
    }
}

void BrowserGridSource::cancelPrefetching(GridCollectionView* view, const std::vector<int>& items) {
    for (int n : items) {
        auto it = prefetchTickets_.find({view, n});
        if (it == prefetchTickets_.end()) continue;
        requests_.drop(it->second);
        prefetchTickets_.erase(it);
    }
}

void BrowserGridSource::didSelectItems(GridCollectionView* view, const std::vector<int>& added) {
    if (added.empty()) return;
    const int highest = *std::max_element(added.begin(), added.end());
    if (!isFilm(view)) {
        if (onUserSelection) onUserSelection();
        // The whole selection is taken from the view, since `added` holds just the new items.
        state_.setSelection(view->selectedItems());
        // Several at once (a rubber band, Select All): the highest becomes current.
        if (state_.validIndex(highest)) state_.setCurrent(highest);
        const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        // A plain click moves the anchor; a Shift-click or a rubber band over several photos
        // leaves it where it was.
        if (added.size() == 1 && !shift) view->anchor = added.front();
        return;
    }
    // Without this, a filmstrip selection made by the program would come back as a change of the
    // current photo.
    if (syncingFilm) return;
    if (const auto i = photoIndex(view, highest)) state_.setCurrent(*i);
}

// Deselecting in the filmstrip leaves the state's selection alone.
void BrowserGridSource::didDeselectItems(GridCollectionView* view, const std::vector<int>&) {
    if (!isFilm(view)) state_.setSelection(view->selectedItems());
}

std::optional<QUrl> BrowserGridSource::dragURL(GridCollectionView* view, int item) {
    if (isFilm(view) || !state_.validIndex(item)) return std::nullopt;
    return state_.visible()[size_t(item)]->url();
}
