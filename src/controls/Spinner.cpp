/*
 * Draws a wheel of fading spokes and turns it with a timer. `spinning_` remembers the request
 * while the timer runs only when the widget is visible, so `start` on a hidden wheel takes effect
 * in `showEvent`.
 */
#include "controls/Spinner.h"
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr int spokes = 8;
}

Spinner::Spinner(int pixels, const QColor& colour, QWidget* parent)
    : QWidget(parent), colour_(colour), timer_(new QTimer(this)) {
    setFixedSize(pixels, pixels);
    // Eight steps of 90 ms make one turn in 720 ms.
    timer_->setInterval(90);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void Spinner::start() {
    spinning_ = true;
    if (isVisible()) timer_->start();
}

// The wheel stays visible at its last step; hiding it is up to the caller.
void Spinner::stop() {
    spinning_ = false;
    timer_->stop();
}

void Spinner::showEvent(QShowEvent*) {
    if (spinning_) timer_->start();
}

void Spinner::hideEvent(QHideEvent*) { timer_->stop(); }

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0;
    for (int i = 0; i < spokes; ++i) {
        // With `step_` at 3, spoke 2 gets 7/7 and full strength, spoke 1 gets 6/7, and spoke 3
        // only a quarter. Adding `spokes` keeps the remainder from going negative.
        QColor c = colour_;
        // The spoke at the head is brightest; those behind it fade.
        c.setAlphaF(colour_.alphaF() * (0.25 + 0.75 * double((i - step_ + spokes) % spokes) / (spokes - 1)));
        p.setPen(QPen(c, std::max(1.5, r / 4.5), Qt::SolidLine, Qt::RoundCap));
        const double a = 2 * M_PI * i / spokes;
        p.drawLine(QPointF(std::cos(a) * r * 0.45, std::sin(a) * r * 0.45),
                   QPointF(std::cos(a) * r * 0.9, std::sin(a) * r * 0.9));
    }
}
