// The grid, the filmstrip and the full view, wired to the browser.
// PLACEHOLDER: the grid work replaces this file. Until then the grid's stage stays empty,
// nothing can be selected and there is no full view, so every answer below is the one an
// empty grid gives.
#include "browser/BrowserViewController.h"
#include "library/Prefs.h"
#include <QRectF>
#include <QSlider>

void BrowserViewController::buildGrid() {}
void BrowserViewController::buildFull() {}
std::vector<int> BrowserViewController::selectedIndices() const { return {}; }
void BrowserViewController::setSelectedIndices(const std::vector<int>&) {}
void BrowserViewController::reloadGrid() {}
void BrowserViewController::scrollGridToTop() {}
void BrowserViewController::gridResized() {}
void BrowserViewController::updateSizeRange() {}
void BrowserViewController::sizeChanged() { Prefs::shared().setThumbSize(sizeSlider->value()); }
void BrowserViewController::applyPanels() {}
QString BrowserViewController::fullZoomText() const { return QStringLiteral("Fill"); }
bool BrowserViewController::fullFits() const { return true; }
QRectF BrowserViewController::gridFrame() const { return {}; }
QRectF BrowserViewController::gridClipBounds() const { return QRectF(QPointF(0, 0), gridScroll->size()); }
QSizeF BrowserViewController::gridItemSize() const { return {}; }
void BrowserViewController::sidebarOpenInNewTab(const QString& folderPath) {
    if (onOpenInNewTab) onOpenInNewTab(folderPath);
}
