#pragma once
#include "controls/GridCollectionView.h"
#include "controls/ThumbnailRequests.h"
#include <QObject>
#include <QSize>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

class BrowserState;

// Answers a browser's grid and its filmstrip: the number of photos, cells made and filled
// with their thumbnails, the user's selection changes and the file a cell drags out.
// Thumbnails go through a small scheduler: cells on screen first, then prefetches, and
// requests of cells that scrolled away are dropped before anything decodes them. The
// pipeline knows this source as the requester of the browser's thumbnails, so a browser
// cancels only its own. Main thread only.
class BrowserGridSource : public QObject, public GridDataSource {
public:
    // `cellSize` gives the grid's cell size as the grid is now; `filmstrip` is told apart
    // from the grid by its pointer.
    BrowserGridSource(BrowserState& state, std::function<QSize()> cellSize, QObject* parent);

    void setFilmstrip(const GridCollectionView* filmstrip) { filmstrip_ = filmstrip; }
    // Set while the program itself changes the filmstrip's selection.
    bool syncingFilm = false;
    // The user changed the grid's selection.
    std::function<void()> onUserSelection;

    // Every request of this browser not delivered yet is dropped; other browsers' go on.
    void cancelThumbnails();

    int numberOfItems(GridCollectionView* view) override;
    QSize sizeForItems(GridCollectionView* view) override;
    std::shared_ptr<GridCell> cellForItem(GridCollectionView* view, int item) override;
    // A thumbnail made since its request went out and not delivered yet is painted now.
    QImage readyPicture(GridCollectionView* view, int item) override;
    void didEndDisplaying(GridCollectionView*, GridCell& cell, int) override;
    void prefetchItems(GridCollectionView* view, const std::vector<int>& items) override;
    void cancelPrefetching(GridCollectionView* view, const std::vector<int>& items) override;
    void didSelectItems(GridCollectionView* view, const std::vector<int>& added) override;
    void didDeselectItems(GridCollectionView* view, const std::vector<int>&) override;
    std::optional<QUrl> dragURL(GridCollectionView* view, int item) override;

private:
    bool isFilm(const GridCollectionView* view) const { return view == filmstrip_; }
    // The visible index an item of `view` stands for, when there is one.
    std::optional<int> photoIndex(const GridCollectionView* view, int n) const;

    BrowserState& state_;
    const std::function<QSize()> cellSize_;
    const GridCollectionView* filmstrip_ = nullptr;
    ThumbnailRequests requests_;
    std::unordered_map<const GridCell*, ThumbnailRequests::Ticket> cellTickets_;
    std::map<std::pair<const GridCollectionView*, int>, ThumbnailRequests::Ticket> prefetchTickets_;
};
