#pragma once
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

// The flow layout of a collection view: items of one size in rows, left to right, with
// fixed spacings and section insets. It asks for a new layout only when the width really
// changes, so that a change of height alone (a status line appearing, a scroller) never
// re-flows thousands of items.
class FitFlowLayout {
public:
    QSizeF itemSize{170, 202};
    double interitemSpacing = 12;
    double lineSpacing = 12;
    QMarginsF sectionInset{12, 12, 12, 12};

    // True when the new bounds' width differs from the last recorded one by more than
    // half a pixel; the width is then recorded. A flow layout otherwise keeps its layout.
    bool shouldInvalidateLayout(const QSizeF& newBounds);
    double lastWidth() const { return lastWidth_; }

    // Geometry for a given content width (the view's width).
    int columns(double width) const;
    QRectF itemRect(int index, double width) const;
    double contentHeight(int count, double width) const;
    // The range of item numbers that intersect a vertical band [top, bottom).
    std::pair<int, int> itemsInBand(double top, double bottom, int count, double width) const;

private:
    double lastWidth_ = -1;
};
