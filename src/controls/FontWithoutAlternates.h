#pragma once
#include <QString>
#include <optional>

// A copy of an installed font family with its contextual alternates switched off,
// registered with the application under a family name of its own. Inter's alternates turn
// the "x" of "8x8" into a multiplication sign, and a file name, a path or what the user
// types must be drawn with the characters it holds. The copy is made in memory from the
// faces the font system already opened (regular, medium, semibold and bold, upright), once,
// when the interface font is first asked for.
//
// Main thread, with a QGuiApplication. Nothing is written anywhere.
namespace FontWithoutAlternates {
// The copy's family; none when `family` has no contextual alternates, is a variable font,
// or cannot be read or registered (the caller then draws with `family` itself).
std::optional<QString> make(const QString& family);
}  // namespace FontWithoutAlternates
