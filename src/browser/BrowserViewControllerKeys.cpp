// Keys, wheel, navigation and the switch between the grid and the full view.
// PLACEHOLDER: the grid work replaces this file. Until then keys and the wheel are not
// handled and switching modes only swaps the bars.
#include "browser/BrowserViewController.h"
#include "controls/BarView.h"
#include <numeric>

bool BrowserViewController::handleKey(QKeyEvent*) { return false; }
bool BrowserViewController::wheel(QWheelEvent*) { return false; }

void BrowserViewController::setMode(ViewMode m) {
    mode = m;
    const bool grid = m == ViewMode::grid;
    gridBar->setVisible(grid);
    fullBar->setVisible(!grid);
    filterBar->setFixedHeight(grid ? 40 : 0);
    fullStage->setVisible(!grid);
    if (!grid) fullStage->raise();
    refreshFilm();
    updateStatus();
}

void BrowserViewController::openFull(int index, bool) {
    if (!validIndex(index)) return;
    current = index;
    setMode(ViewMode::full);
}

void BrowserViewController::selectRun(int, bool) {}
void BrowserViewController::moveInGrid(int, bool) {}
void BrowserViewController::selectAllVisible() {}

std::vector<int> BrowserViewController::fullIndices() const {
    std::vector<int> all(visible.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

void BrowserViewController::refreshFilm() { filmIndices = fullIndices(); }

void BrowserViewController::showIndex(int index) {
    if (!validIndex(index)) return;
    current = index;
    updateFullBar();
}

void BrowserViewController::step(int) {}
void BrowserViewController::scrollToCurrent() {}
void BrowserViewController::backToGrid() { setMode(ViewMode::grid); }
void BrowserViewController::prevPhoto() {}
void BrowserViewController::nextPhoto() {}
void BrowserViewController::zoomIn() {}
void BrowserViewController::zoomOut() {}
void BrowserViewController::toggleFit() {}
