#pragma once
#include <QPalette>

class QApplication;

// The one appearance of the program: Fusion, a dark palette from the theme colours and
// the interface font, set on the whole application so that every window inherits it.
namespace DarkAppearance {
QPalette palette();
void apply(QApplication& app);
}
