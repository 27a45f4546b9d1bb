#pragma once

class FullView;
class GridCollectionView;
class QWidget;

// A browser's views as the automated runs find them, among the browser's children: the
// thumbnail grid (the collection view that scrolls down; the filmstrip runs across) and the
// full view. Null when the browser has none.
namespace BrowserParts {
GridCollectionView* grid(const QWidget& browser);
FullView* full(const QWidget& browser);
}
