#pragma once
#include <QFont>

// The interface font: Inter where it is installed, else the system sans, without
// contextual alternates, so that every text (a file name, a path, what the user types) is
// drawn with the characters it holds: "8x8" never shows as "8×8". Sizes are in
// device-independent pixels and may be fractional (12.5).
namespace UiFont {
QFont font(double pixels, QFont::Weight weight = QFont::Normal);
QString family();
}  // namespace UiFont
