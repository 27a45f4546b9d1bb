/*
 * Makes a splitter whose handles are filled with one flat theme colour instead of the style's
 * grip.
 */
#include "controls/ThinSplitView.h"
#include "library/Palette.h"
#include <QPainter>

namespace {
class ThinHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), ThinSplitView::dividerColor());
    }
};
}  // namespace

ThinSplitView::ThinSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setHandleWidth(dividerThickness);
    // Dragging a divider cannot shrink a pane to nothing.
    setChildrenCollapsible(false);
}

QColor ThinSplitView::dividerColor() { return Theme::line(); }

// QSplitter calls this for the handles it needs; the splitter is their parent and deletes them.
QSplitterHandle* ThinSplitView::createHandle() { return new ThinHandle(orientation(), this); }
