/*
 * Paints a row of text segments and turns mouse presses into a selection. Painting, hit testing
 * and the size hint all take their geometry from segmentRect, so what is drawn and what can be
 * clicked agree.
 */
#include "controls/SegmentedControl.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int controlHeight = 26;
constexpr int segmentPadding = 12;
}  // namespace

SegmentedControl::SegmentedControl(const QStringList& segments, QWidget* parent)
    : QWidget(parent), segments_(segments) {
    setFont(UiFont::font(12.5));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

// An index out of range clears the selection. Nothing is emitted here; activated comes from mouse
// presses alone.
void SegmentedControl::setSelectedSegment(int index) {
    selected_ = index >= 0 && index < count() ? index : -1;
    update();
}

// Adds up the widths from the left: texts 40 and 50 wide make segments of 64 and 74, the second at
// x 64. An unknown index gives an empty rectangle, so sizeHint has width 0 without segments.
QRect SegmentedControl::segmentRect(int index) const {
    const QFontMetrics metrics(font());
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = metrics.horizontalAdvance(segments_[i]) + 2 * segmentPadding;
        if (i == index) return {x, 0, w, height()};
        x += w;
    }
    return {};
}

QSize SegmentedControl::sizeHint() const {
    const QRect last = segmentRect(count() - 1);
    return {last.x() + last.width(), controlHeight};
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel pen on whole pixels, which keeps the straight edges
    // sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, 6, 6);
    p.setPen(QPen(Theme::control(), 1));
    p.drawPath(outline);
    for (int i = 0; i < count(); ++i) {
        const QRectF seg = QRectF(segmentRect(i)).adjusted(2, 2, -2, -2);
        if (i == selected_) {
            QPainterPath pill;
            pill.addRoundedRect(seg, 4.5, 4.5);
            p.fillPath(pill, Theme::control());
        } else if (i > 0 && i - 1 != selected_) {
            // The rule on a segment's left edge is left out when either neighbour is the selected
            // pill.
            p.fillRect(QRectF(segmentRect(i).x(), 7, 1, height() - 14), Theme::line());
        }
        p.setPen(i == selected_ ? Theme::text() : Theme::text2());
        p.drawText(segmentRect(i), Qt::AlignCenter, segments_[i]);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            setSelectedSegment(i);
            // Emitted after the selection is set, and also when the pressed segment was selected
            // already.
            Q_EMIT activated(i);
            return;
        }
    }
}
