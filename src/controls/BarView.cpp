/*
 * Fills the whole strip with its colour, then draws the one-pixel edge lines over it; changed
 * fields show at the next repaint.
 */
#include "controls/BarView.h"
#include "library/Palette.h"
#include <QPainter>

BarView::BarView(const QColor& c, QWidget* parent) : QWidget(parent), color(c) {}

void BarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color);
    if (bottomLine) p.fillRect(0, height() - 1, width(), 1, Theme::line());
    if (topLine) p.fillRect(0, 0, width(), 1, Theme::line());
}
