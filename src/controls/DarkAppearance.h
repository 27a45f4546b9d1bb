#pragma once
#include <QPalette>

class QApplication;

// The one appearance of the program: Fusion without stock pictures, a dark palette from
// the theme colours and the interface font, set on the whole application so that every
// window inherits it.
namespace DarkAppearance {
QPalette palette();
// The edge of a text field: a 3:1 contrast against the window, so a field reads as one.
QColor fieldEdge();
void apply(QApplication& app);
}
