#pragma once
#include <QColor>
#include <QFont>
#include <QString>

class FillView;
class FlatButton;
class OneLineLabel;
class QLabel;
class QLayout;
class QWidget;

// Small pieces the import window's screens are made of. Main thread.
namespace ScreenParts {
// A label in the interface font at `pixels`, in `color`; wrapping when asked.
QLabel* label(const QString& text, double pixels, const QColor& color, QFont::Weight weight = QFont::Normal,
              bool wrap = false);
// One line that never wraps and is shortened in the middle (or as `elide` says) when it
// has less room than it needs.
OneLineLabel* oneLine(const QString& text, double pixels, const QColor& color, QFont::Weight weight = QFont::Normal,
                      Qt::TextElideMode elide = Qt::ElideMiddle);
// A label that wraps at `width` pixels.
QLabel* wrapping(const QString& text, double pixels, const QColor& color, int width,
                 QFont::Weight weight = QFont::Normal);
// A one-pixel rule in the line colour, across (horizontal) or down (vertical).
QWidget* rule(Qt::Orientation orientation);
// A button that keeps its natural width.
FlatButton* fixedButton(const QString& text, bool primary = false);
// The rounded box of a step: `content` inset by `padding` on a cell-coloured fill.
FillView* box(QLayout* content, int padding);
// A square tile with a symbol in its middle; with `glow` a warm border and halo.
FillView* iconTile(const QString& symbol, int size, bool glow);
// Removes and deletes every item of a layout, nested layouts included.
void clear(QLayout* layout);
}  // namespace ScreenParts
