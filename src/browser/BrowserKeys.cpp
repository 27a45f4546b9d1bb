/*
 * Turns a key event into a description of what the browser should do, without doing it. lookup()
 * first settles the modifiers and the keys that mean the same in both modes, then hands the rest
 * to the table of the full view or of the grid. The order of its tests matters, because an earlier
 * match hides the later ones.
 */
#include "browser/BrowserKeys.h"
#include "browser/BrowserActions.h"
#include <QKeyEvent>

namespace {
bool isArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }
bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

BrowserKey command(BrowserCommand c) { return {BrowserKey::Kind::command, c}; }
// The command keeps its default here and carries no meaning for these kinds.
BrowserKey only(BrowserKey::Kind kind) { return {kind}; }

std::optional<BrowserKey> inFullView(int key, const QString& chars) {
    using C = BrowserCommand;
    if (key == Qt::Key_Right || key == Qt::Key_Down) return command(C::nextPhoto);
    if (key == Qt::Key_Left || key == Qt::Key_Up) return command(C::previousPhoto);
    if (isReturn(key) || key == Qt::Key_Escape) return command(C::showThumbnails);
    if (key == Qt::Key_Space) return only(BrowserKey::Kind::playOrPause);
    // "=" counts as "+" because many keyboards put both on one key, so Shift is not needed.
    if (chars == QLatin1String("+") || chars == QLatin1String("=")) return command(C::zoomIn);
    if (chars == QLatin1String("-") || chars == QLatin1String("_")) return command(C::zoomOut);
    if (chars == QLatin1String("z")) return command(C::fill);
    if (chars == QLatin1String("f")) return command(C::toggleFilmstrip);
    if (chars == QLatin1String("i")) return command(C::toggleInfoPanel);
    return std::nullopt;
}

std::optional<BrowserKey> inGrid(int key, const QString& chars, bool shift) {
    using C = BrowserCommand;
    if (chars == QLatin1String("+") || chars == QLatin1String("=")) return command(C::largerThumbnails);
    if (chars == QLatin1String("-") || chars == QLatin1String("_")) return command(C::smallerThumbnails);
    // Handled also without a current photo: then it does nothing.
    if (isReturn(key) || key == Qt::Key_Space) return command(C::open);
    if (chars == QLatin1String("z")) return only(BrowserKey::Kind::openFilling);
    // The arrow and Shift travel with the answer; C::open just fills the command's place.
    if (isArrow(key)) return BrowserKey{BrowserKey::Kind::moveInGrid, C::open, key, shift};
    return std::nullopt;
}
}  // namespace

namespace BrowserKeys {
std::optional<BrowserKey> lookup(const QKeyEvent& event, ViewMode mode) {
    using C = BrowserCommand;
    const Qt::KeyboardModifiers mods = event.modifiers();
    const int key = event.key();
    // Lower case makes letters work the same with Shift or Caps Lock.
    const QString chars = event.text().toLower();
    const bool ctrl = mods & Qt::ControlModifier;  // the platform's Command
    const bool full = mode == ViewMode::full;
    const bool isDelete = key == Qt::Key_Backspace || key == Qt::Key_Delete;

    // In the grid Ctrl+A falls through to the general Ctrl test below and is left to others.
    if (ctrl && key == Qt::Key_A && full) return command(C::selectAll);
    // This must come before the general Ctrl test, which would otherwise give the key away.
    if (ctrl && isDelete) return command(C::moveToBin);
    if (ctrl) return std::nullopt;
    if ((mods & Qt::MetaModifier) || (mods & Qt::AltModifier)) return std::nullopt;
    if (isDelete) return command(C::moveToBin);
    // Testing the text rather than the key code lets the number pad's digits count too.
    if (chars.size() == 1 && chars[0] >= u'0' && chars[0] <= u'9') {
        // Holding the key down tags once.
        if (event.isAutoRepeat()) return only(BrowserKey::Kind::swallowed);
        // The character becomes its number: '3' gives 3.
        return command(BrowserActions::tagCommand(chars[0].unicode() - u'0'));
    }
    if (chars == QLatin1String("e")) return command(C::editIn);
    return full ? inFullView(key, chars) : inGrid(key, chars, mods & Qt::ShiftModifier);
}
}  // namespace BrowserKeys
