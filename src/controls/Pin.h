#pragma once
#include <QColor>
#include <QPixmap>

class QWidget;

// Makes `view` a child of `to` that always covers it exactly.
void pin(QWidget* view, QWidget* to);
// The same, except that the view keeps at least its own minimum width: when `to` is
// narrower, the view runs past its right edge instead of being squeezed.
void pinLoose(QWidget* view, QWidget* to);
// The thin vertical rule between groups of bar buttons: 1 x 20 in the line colour.
QWidget* divider();
// A round colour image of size x size with a 1-pixel transparent margin.
QPixmap swatch(const QColor& color, double size);
