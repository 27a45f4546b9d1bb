/*
 * Paints a rounded box from the public fields as they stand at each paint, so a changed field
 * shows only after a repaint.
 */
#include "controls/FillView.h"
#include <QPainter>
#include <QPainterPath>

FillView::FillView(const QColor& f, double r, std::optional<QColor> b, QWidget* parent)
    : QWidget(parent), fill(f), radius(r), border(b) {}

void FillView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the one-pixel stroke covers whole pixels inside the widget.
    const QRectF box = border ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, fill);
    if (border) {
        p.setPen(QPen(*border, 1));
        p.drawPath(path);
    }
}
