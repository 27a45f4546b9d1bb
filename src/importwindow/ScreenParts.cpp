/*
 * Builds the labels, rules, buttons, boxes and tiles a screen is put together from, and empties a
 * layout again. The builders set no parent on what they return, so it belongs to the caller until
 * it goes into a layout or under another widget. Both QLabel builders pass through one styling
 * helper, and only the wrapping one needs a label class of its own to report the right height.
 * Colours come from the caller or from Theme, apart from the fixed glow colour.
 */
#include "importwindow/ScreenParts.h"
#include "controls/FillView.h"
#include "controls/FlatButton.h"
#include "controls/OneLineLabel.h"
#include "controls/Symbols.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <algorithm>

namespace ScreenParts {
namespace {
const QColor glowColour(255, 232, 184);

// A wrapping label of a set width asks for the height its lines take at that width. A layout
// asks QLabel for its height at the width of the column, not at the label's own narrower
// width, which left a headline that wraps to two lines a box one line high.
class FixedWidthLabel : public QLabel {
public:
    using QLabel::QLabel;
    // In a column 600 pixels wide, a label fixed at 300 is measured at 300, where its text may
    // need two lines instead of one.
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
    // Needs setFixedWidth() to have been called: before that, maximumWidth() is Qt's very large
    // default and the hint would be as wide.
    QSize sizeHint() const override { return {maximumWidth(), heightForWidth(maximumWidth())}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

void colour(QLabel* l, const QColor& color) {
    // Works on a copy of the label's own palette, so the roles other than the text colour stay as
    // they were.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
}

QLabel* styled(QLabel* l, double pixels, const QColor& color, QFont::Weight weight, bool wrap) {
    // Without this QLabel guesses the format, and a text with angle brackets could be taken for
    // rich text instead of being shown as typed.
    l->setTextFormat(Qt::PlainText);
    l->setFont(UiFont::font(pixels, weight));
    colour(l, color);
    l->setWordWrap(wrap);
    return l;
}
}  // namespace

QLabel* label(const QString& text, double pixels, const QColor& color, QFont::Weight weight, bool wrap) {
    return styled(new QLabel(text), pixels, color, weight, wrap);
}

OneLineLabel* oneLine(const QString& text, double pixels, const QColor& color, QFont::Weight weight,
                      Qt::TextElideMode elide) {
    auto* l = new OneLineLabel(text, pixels, color);
    l->setFont(UiFont::font(pixels, weight));
    l->elideMode = elide;
    return l;
}

QLabel* wrapping(const QString& text, double pixels, const QColor& color, int width, QFont::Weight weight) {
    QLabel* l = styled(new FixedWidthLabel(text), pixels, color, weight, true);
    l->setFixedWidth(width);
    // Minimum treats the height hint as a lower bound, so a layout may give the label more height
    // but does not squeeze its last line away.
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    return l;
}

QWidget* rule(Qt::Orientation orientation) {
    auto* line = new FillView(Theme::line(), 0);
    // Only the thickness is fixed; the length is left to the layout.
    if (orientation == Qt::Horizontal) line->setFixedHeight(1);
    else line->setFixedWidth(1);
    return line;
}

FlatButton* fixedButton(const QString& text, bool primary) {
    auto* b = new FlatButton(text, primary ? FlatButton::Style::primary : FlatButton::Style::normal);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

FillView* box(QLayout* content, int padding) {
    auto* b = new FillView(Theme::cell(), 12, Theme::line());
    content->setContentsMargins(padding, padding, padding, padding);
    // The box takes over the layout, and widgets already placed in it become children of the box.
    b->setLayout(content);
    return b;
}

FillView* iconTile(const QString& symbol, int size, bool glow) {
    QColor edge = glowColour;
    edge.setAlphaF(0.35);
    // The fractions keep the proportions at any size: for a size of 50 this one gives 13, and the
    // symbol below gets 21.
    auto* tile = new FillView(Theme::cell(), 0.26 * size, glow ? edge : Theme::line());
    tile->setFixedSize(size, size);
    if (glow) {
        // A soft warm halo around the tile.
        auto* halo = new QGraphicsDropShadowEffect(tile);
        QColor c = glowColour;
        c.setAlphaF(0.25);
        halo->setColor(c);
        halo->setBlurRadius(20);
        // The effect's default offset would push the halo down and to the right; zero spreads it
        // evenly on all sides.
        halo->setOffset(0, 0);
        tile->setGraphicsEffect(halo);
    }
    auto* centre = new QGridLayout(tile);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new SymbolView(symbol, 0.42 * size, Theme::text()), 0, 0, Qt::AlignCenter);
    return tile;
}

void clear(QLayout* layout) {
    // Taking item 0 moves the others up, so the loop ends when the layout is empty and takeAt()
    // returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleting a layout item does not delete its widget. The widget goes later, from the event
        // loop, so one of these widgets may itself have triggered the call.
        if (QWidget* w = item->widget()) w->deleteLater();
        // A nested layout is its own item, so it is emptied first and then freed once, by the
        // delete below.
        if (QLayout* inner = item->layout()) clear(inner);
        delete item;
    }
}
}  // namespace ScreenParts
