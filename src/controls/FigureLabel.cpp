/*
 * Draws a text piece by piece, giving each digit a cell as wide as the widest digit.
 * forEachPiece() splits the text and measures the pieces for both textWidth() and paintEvent(), so
 * the size asked for and the size painted agree.
 */
#include "controls/FigureLabel.h"
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Just the ten digits that digitWidth() measures; digits of other scripts are drawn as ordinary
// text.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

qreal digitWidth(const QFontMetricsF& metrics) {
    qreal widest = 0;
    for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(d)));
    return widest;
}

// Calls `piece` for each run of other characters and for each digit, with its width.
template <typename Piece>
void forEachPiece(const QString& text, const QFontMetricsF& metrics, Piece piece) {
    const qreal cell = digitWidth(metrics);
    qsizetype i = 0;
    while (i < text.size()) {
        if (isDigit(text[i])) {
            piece(text.mid(i, 1), cell, true);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !isDigit(text[end])) ++end;
        // Measured and drawn as one run, which keeps the font's kerning between its characters.
        const QString run = text.mid(i, end - i);
        piece(run, metrics.horizontalAdvance(run), false);
        i = end;
    }
}
}  // namespace

// With a widest digit of 8, "43%" is 8 + 8 plus the width of "%", the same as "11%".
qreal FigureLabel::textWidth(const QString& text, const QFontMetricsF& metrics) {
    qreal width = 0;
    forEachPiece(text, metrics, [&width](const QString&, qreal w, bool) { width += w; });
    return width;
}

QSize FigureLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    // Rounded up, since cutting off the fraction would leave the text less room than it needs.
    return QSize(int(std::ceil(textWidth(text(), metrics))) + m.left() + m.right(),
                 int(std::ceil(metrics.height())) + m.top() + m.bottom());
}

void FigureLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    const qreal width = textWidth(text(), metrics);
    qreal x = area.left();
    if (alignment() & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    else if (alignment() & Qt::AlignRight)
        x += area.width() - width;
    // Centres the line, then goes down to its baseline: in an area 20 high, a height of 16 and an
    // ascent of 12 give 2 + 12 = 14.
    const qreal baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    forEachPiece(text(), metrics, [&](const QString& piece, qreal w, bool digit) {
        // A digit sits in the middle of its cell.
        const qreal inset = digit ? (w - metrics.horizontalAdvance(piece)) / 2 : 0;
        // In a cell 8 wide, a digit 5 wide starts 1.5 in.
        p.drawText(QPointF(x + inset, baseline), piece);
        // Advances by the whole cell, not by the digit's own width, which keeps the following text
        // in place.
        x += w;
    });
}
