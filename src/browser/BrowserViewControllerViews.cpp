// The views of the browser following the state: every change of the photos shown, the
// current photo, the selection, the mode, the sort or the tags reaches the grid, the
// filmstrip, the full view, the bars and the status line from here.
#include "browser/BrowserViewController.h"
#include "browser/FullView.h"
#include "browser/FullViewBar.h"
#include "browser/GridBar.h"
#include "browser/StatusLine.h"
#include "controls/GridCollectionView.h"
#include "controls/BarView.h"
#include "controls/FlatButton.h"
#include "controls/SegmentedControl.h"
#include <QLabel>
#include <QLayout>

void BrowserViewController::followState() {
    connect(state, &BrowserState::photosChanged, this, &BrowserViewController::followPhotos);
    connect(state, &BrowserState::currentChanged, this, &BrowserViewController::followCurrent);
    connect(state, &BrowserState::selectionChanged, this, &BrowserViewController::followSelection);
    connect(state, &BrowserState::modeChanged, this, &BrowserViewController::followMode);
    connect(state, &BrowserState::photosEdited, this, &BrowserViewController::followEdits);
    // The bar reads the zoom of the photo the full view shows, and the status line tells a
    // little of everything: they follow after the views above.
    fullBar->follow(full);
    statusBar->follow(full);
}

void BrowserViewController::followPhotos() {
    grid->reloadData();
    grid->anchor.reset();
    grid->setSelectedItems(state->selection());
    reloadFilm();
    const bool none = state->visible().empty();
    empty->setHidden(!none || state->mode() == ViewMode::full);
    if (state->all().empty())
        empty->setText(QStringLiteral("No photos or videos in this folder"));
    else if (none)
        empty->setText(QStringLiteral("Nothing tagged with those colours"));
    layoutOverlays();
    if (state->mode() == ViewMode::full) showCurrent();
}

void BrowserViewController::followCurrent() {
    if (state->mode() == ViewMode::full) showCurrent();
}

void BrowserViewController::followSelection() {
    // The grid reports the user's own changes to the state first: those are already shown.
    if (grid->selectedItems() != state->selection()) grid->setSelectedItems(state->selection());
}

void BrowserViewController::followMode() {
    const bool isGrid = state->mode() == ViewMode::grid;
    // The full view is laid over the split view, which keeps its place in the layout.
    gridBar->setVisible(isGrid);
    fullStage->setVisible(!isGrid);
    fullBar->setVisible(!isGrid);
    reloadFilm();
    if (!isGrid) {
        fullStage->raise();
        empty->hide();
        showCurrent();
        full->setFocus(Qt::OtherFocusReason);
        layoutOverlays();
        return;
    }
    full->player->clear();
    full->gifView->clear();
    full->display(nullptr);
    if (onTitleChanged) onTitleChanged(titleFor(state->folder()));
    empty->setVisible(state->visible().empty());
    // The filter bar is back: lay the grid out at its final height now, or the scroll below
    // would put the current photo under the status bar by the filter bar's height.
    if (layout()) layout()->activate();
    layoutOverlays();
    scrollToCurrent();
    updateSizeRange();
    grid->invalidateLayout();
    grid->setFocus(Qt::OtherFocusReason);
}

void BrowserViewController::followEdits() {
    refreshVisibleTags();
    full->refreshTag();
}

void BrowserViewController::showCurrent() {
    const PhotoRef photo = state->currentPhoto();
    full->display(photo);
    if (!photo) return;
    if (onTitleChanged) onTitleChanged(photo->name);
    if (const auto position = state->filmPosition(state->current())) {
        syncingFilm = true;
        full->filmstrip->setSelectedItems({*position});
        full->filmstrip->scrollToItem(*position, GridCollectionView::ScrollPosition::centeredHorizontally);
        syncingFilm = false;
    }
    prefetch(state->current());
}

void BrowserViewController::reloadFilm() {
    syncingFilm = true;
    full->filmstrip->reloadData();
    if (const auto position = state->filmPosition(state->current())) full->filmstrip->setSelectedItems({*position});
    syncingFilm = false;
}
