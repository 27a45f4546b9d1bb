#pragma once
#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QLayout;
class QWidget;

// Small pieces the import window's screens are made of.
namespace ScreenParts {
// A label in the interface font at `pixels`, in `color`; wrapping when asked.
QLabel* label(const QString& text, double pixels, const QColor& color, QFont::Weight weight = QFont::Normal,
              bool wrap = false);
// A one-pixel rule in the line colour, across (horizontal) or down (vertical).
QWidget* rule(Qt::Orientation orientation);
// Removes and deletes every item of a layout, nested layouts included.
void clear(QLayout* layout);
}  // namespace ScreenParts
