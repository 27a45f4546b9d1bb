#pragma once
#include <QFont>

// The interface font: Inter where it is installed, else the system sans. Sizes are in
// device-independent pixels and may be fractional (12.5).
namespace UiFont {
QFont font(double pixels, QFont::Weight weight = QFont::Normal);
QString family();
}  // namespace UiFont
