/*
 * Searches all of the browser's descendants by type; scroll direction tells the grid from other
 * collection views of the same class.
 */
#include "automation/BrowserParts.h"
#include "browser/FullView.h"
#include "controls/GridCollectionView.h"

namespace BrowserParts {
GridCollectionView* grid(const QWidget& browser) {
    for (GridCollectionView* view : browser.findChildren<GridCollectionView*>())
        if (view->direction() == GridCollectionView::Direction::vertical) return view;
    return nullptr;
}

FullView* full(const QWidget& browser) { return browser.findChild<FullView*>(); }
}  // namespace BrowserParts
