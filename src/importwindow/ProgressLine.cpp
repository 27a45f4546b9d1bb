/*
 * Draws a rounded progress bar, for the widget and for the ledger's cells alike, through one
 * static paint that leaves the caller's painter as it found it.
 */
#include "importwindow/ProgressLine.h"
#include "library/Palette.h"
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

ProgressLine::ProgressLine(int height, QWidget* parent) : QWidget(parent), color(Theme::text()), track(Theme::line()) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setFraction(double fraction) {
    // An unchanged fraction costs no repaint.
    if (fraction == fraction_) return;
    fraction_ = fraction;
    update();
}

void ProgressLine::paint(QPainter& p, const QRectF& area, double fraction, const QColor& color, const QColor& track) {
    const double radius = area.height() / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(area, radius, radius);
    const double filled = std::clamp(fraction, 0.0, 1.0) * area.width();
    if (filled > 0) {
        p.setBrush(color);
        // In an area 96 by 4, a fraction of 0.01 fills 0.96, too narrow for the rounded ends, so 4
        // is drawn.
        p.drawRoundedRect(QRectF(area.left(), area.top(), std::max(filled, area.height()), area.height()), radius, radius);
    }
    p.restore();
}

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), fraction_, color, track);
}
