// The views of the browser following the state, and the full view's wiring: the grid part
// follows the state itself; here the bars, the stages, the empty-folder text and the
// title follow the mode, and the status line reports on everything last.
#include "browser/BrowserViewController.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserGrid.h"
#include "browser/BrowserNavigation.h"
#include "browser/FullView.h"
#include "browser/FullViewBar.h"
#include "browser/GridBar.h"
#include "browser/PipelineServices.h"
#include "browser/StatusLine.h"
#include "controls/GridCollectionView.h"
#include "library/Prefs.h"
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

void BrowserViewController::followState() {
    // The stages and bars of a mode are laid out before the grid part scrolls in them.
    connect(state, &BrowserState::modeChanged, this, &BrowserViewController::followMode);
    gridPart_->follow();
    connect(state, &BrowserState::photosChanged, this, &BrowserViewController::showEmptyText);
    connect(gridPart_, &BrowserGrid::photoShown, this, [this](const QString& name) {
        if (onTitleChanged) onTitleChanged(name);
    });
    // The bar reads the zoom of the photo the full view shows, and the status line tells a
    // little of everything: they follow after the views above.
    fullBar->follow(full);
    statusBar->follow(full);
}

void BrowserViewController::showEmptyText() {
    const bool none = state->visible().empty();
    empty->setHidden(!none || state->mode() == ViewMode::full);
    if (state->all().empty())
        empty->setText(QStringLiteral("No photos or videos in this folder"));
    else if (none)
        empty->setText(QStringLiteral("Nothing tagged with those colours"));
    layoutOverlays();
}

void BrowserViewController::followMode() {
    const bool isGrid = state->mode() == ViewMode::grid;
    // The full view is laid over the split view, which keeps its place in the layout.
    gridBar->setVisible(isGrid);
    fullStage->setVisible(!isGrid);
    fullBar->setVisible(!isGrid);
    if (!isGrid) {
        fullStage->raise();
        empty->hide();
        layoutOverlays();
        return;
    }
    if (onTitleChanged) onTitleChanged(titleFor(state->folder()));
    empty->setVisible(state->visible().empty());
    // The filter bar is back: lay the grid out at its final height now, or the grid part
    // would put the current photo under the status bar by the filter bar's height.
    if (layout()) layout()->activate();
    layoutOverlays();
}

void BrowserViewController::buildFull() {
    full = new FullView(FullViewServices{}, fullStage);
    full->setServices(pipelineServices(full));
    auto* holder = new QVBoxLayout(fullStage);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(full);
    // The full view is this browser's child: its callbacks never outlive the browser.
    full->scroll->onWheel = [this](QWheelEvent* event) { return navigation_->wheel(event); };
    full->onBack = [this] { setMode(ViewMode::grid); };
    full->onDecoded = [this](double ms, const QString& what) { statusBar->noteDecode(ms, what); };
    full->info->onTag = [this](int tag) { actions->run(BrowserActions::tagCommand(tag)); };
    full->info->onZoom = [this](std::optional<int> index) {
        full->setZoom({!index, index.value_or(full->zoom().index), std::nullopt});  // none is Fill
    };
    full->info->onEditColours = [this] { editColours(); };
    applyPanels();
}

void BrowserViewController::applyPanels() {
    full->setFilmHeight(Prefs::shared().showFilmstrip() ? 96 : 0);
    full->setInfoWidth(Prefs::shared().showInfo() ? 282 : 0);
}
