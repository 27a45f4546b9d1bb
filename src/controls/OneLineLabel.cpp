/*
 * Draws a label's text on one line, cut with an ellipsis to the width at hand. The text held by
 * QLabel stays whole, so a wider label shows more of it at the next paint.
 */
#include "controls/OneLineLabel.h"
#include "controls/UiFont.h"
#include <QPainter>

OneLineLabel::OneLineLabel(const QString& text, double pixels, const QColor& color, QWidget* parent)
    : QLabel(text, parent) {
    setFont(UiFont::font(pixels));
    setTextFormat(Qt::PlainText);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void OneLineLabel::setShrinkable(bool shrinkable) {
    shrinkable_ = shrinkable;
    // Ignored takes the text width out of the layout's reckoning, so the label can be squeezed
    // down to nothing.
    setSizePolicy(shrinkable ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

QSize OneLineLabel::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    return shrinkable_ ? QSize(0, hint.height()) : hint;
}

void OneLineLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), elideMode, area.width());
    p.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
}
