/*
 * Computes where equal-sized items sit from their count and the view's width. columns() decides
 * how many fit in a row and the other geometry methods build on it, so they agree only when given
 * the same width. The recorded width serves just the test for a new layout.
 */
#include "controls/FitFlowLayout.h"
#include <algorithm>
#include <cmath>

bool FitFlowLayout::shouldInvalidateLayout(const QSizeF& newBounds) {
    // Compared with the last recorded width, so small steps add up: 500, 500.4, 500.8 reports a
    // change at the third. The initial -1 makes the first real width count as one.
    if (std::abs(newBounds.width() - lastWidth_) > 0.5) {
        lastWidth_ = newBounds.width();
        return true;
    }
    return false;
}

int FitFlowLayout::columns(double width) const {
    const double room = width - sectionInset.left() - sectionInset.right();
    const double step = itemSize.width() + interitemSpacing;
    if (itemSize.width() <= 0 || room < itemSize.width()) return 1;
    // The last column needs no gap after it, hence the added spacing: at width 558 the room is
    // 534, and 546 / 182 gives 3 columns, not 2.
    return std::max(1, int(std::floor((room + interitemSpacing) / step)));
}

QRectF FitFlowLayout::itemRect(int index, double width) const {
    const int cols = columns(width);
    const int row = index / cols;
    const int col = index % cols;
    return {sectionInset.left() + col * (itemSize.width() + interitemSpacing),
            sectionInset.top() + row * (itemSize.height() + lineSpacing), itemSize.width(),
            itemSize.height()};
}

double FitFlowLayout::contentHeight(int count, double width) const {
    if (count <= 0) return sectionInset.top() + sectionInset.bottom();
    // Rounds up: 7 items in 3 columns take (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns(width) - 1) / columns(width);
    return sectionInset.top() + rows * itemSize.height() + (rows - 1) * lineSpacing +
           sectionInset.bottom();
}

std::pair<int, int> FitFlowLayout::itemsInBand(double top, double bottom, int count,
                                               double width) const {
    if (count <= 0 || bottom <= top) return {0, 0};
    const int cols = columns(width);
    const double rowStep = itemSize.height() + lineSpacing;
    const int firstRow = std::max(0, int(std::floor((top - sectionInset.top()) / rowStep)));
    const int lastRow = std::max(0, int(std::floor((bottom - sectionInset.top()) / rowStep)));
    // A band below the last item gives first == end == count, an empty range.
    const int first = std::min(count, firstRow * cols);
    const int end = std::min(count, (lastRow + 1) * cols);
    return {first, end};
}
