/*
 * Lays a second scroll bar over a scroll area and ties it both ways to the area's own hidden one,
 * from which range, steps and starting position are copied.
 */
#include "controls/OverlayScrollBar.h"
#include <QAbstractScrollArea>
#include <QEvent>

namespace {
constexpr int thickness = 10;
}

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area) : QScrollBar(Qt::Vertical, area), area_(area) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 64); border-radius: 3px;"
        "  min-height: 32px; margin: 2px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 110); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    QScrollBar* inner = area->verticalScrollBar();
    // The range goes first because a value is clamped to the range in force when it is set.
    auto follow = [this, inner] {
        setRange(inner->minimum(), inner->maximum());
        setPageStep(inner->pageStep());
        setSingleStep(inner->singleStep());
        setValue(inner->value());
        setVisible(inner->maximum() > inner->minimum());
    };
    connect(inner, &QScrollBar::rangeChanged, this, follow);
    // These two connections do not chase each other: setValue emits valueChanged only when the
    // value differs.
    connect(inner, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    follow();
    area->installEventFilter(this);
    place();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) place();
    return QScrollBar::eventFilter(watched, event);
}

void OverlayScrollBar::place() {
    // In an area of 300 x 200 the bar sits at x 289, y 1 and measures 10 x 198, one pixel clear of
    // the edges.
    setGeometry(area_->width() - thickness - 1, 1, thickness, std::max(0, area_->height() - 2));
    raise();
}
