// Keys, wheel, navigation and the switch between the grid and the full view.
#include "browser/BrowserViewController.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserKeys.h"
#include "browser/FullView.h"
#include "controls/GridCollectionView.h"
#include "controls/BarView.h"
#include "controls/SheetQueue.h"
#include "controls/ToastView.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QTextEdit>
#include <QWheelEvent>
#include <cmath>
#include <numeric>

namespace {
// The gathered precise scroll that steps one photo, and the pause that ends a gesture.
constexpr double stepDistance = 24;
constexpr double gesturePause = 0.35;
// One notch of a classic wheel; high-resolution wheels send it in parts.
constexpr int notch = 120;
// A touchpad that reports angles only (X11 with libinput) turns each point of finger travel
// into 8 eighths of a degree.
constexpr double anglePerPoint = 8;

// Precise scrolling: pixel deltas, or a touchpad even when it reports angles only, so that
// a swipe is measured in points rather than taken as wheel notches.
bool isPreciseScroll(const QWheelEvent* event) {
    if (!event->pixelDelta().isNull()) return true;
    const QPointingDevice* device = event->pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchPad;
}

bool isTextEditor(const QWidget* w) {
    if (!w) return false;
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

// Keys are left alone without a window, while a sheet is up and while text is typed.
bool keysRefused(BrowserViewController& b) {
    if (!b.window() || !b.isVisible()) return true;
    if (QApplication::activeModalWidget() || (b.sheets && b.sheets() && b.sheets()->isShowing())) return true;
    return isTextEditor(QApplication::focusWidget());
}
}  // namespace

// What a key does here, without doing it: empty when the browser leaves the key alone.
// The key monitor asks this before menu shortcuts run, so that a menu never takes a key
// the browser handles. Keys that give a command run its action, as a menu would.
std::function<void()> BrowserViewController::keyAction(const QKeyEvent* event) {
    if (keysRefused(*this)) return {};
    const std::optional<BrowserKey> meant = BrowserKeys::lookup(*event, state->mode());
    if (!meant) return {};
    using Kind = BrowserKey::Kind;
    switch (meant->kind) {
    case Kind::command: return [this, c = meant->command] { actions->run(c); };
    case Kind::swallowed: return [] {};
    case Kind::playOrPause: return [this] { full->player->togglePlay(); };
    case Kind::openFilling: return [this] { openFull(state->current(), true); };
    case Kind::moveInGrid: return [this, key = meant->key, extend = meant->extend] { moveInGrid(key, extend); };
    }
    return {};
}

bool BrowserViewController::handleKey(QKeyEvent* event) {
    if (keysRefused(*this)) return false;
    interacted = true;
    const auto action = keyAction(event);
    if (!action) return false;
    action();
    return true;
}

bool BrowserViewController::claimsKey(const QKeyEvent* event) { return bool(keyAction(event)); }

bool BrowserViewController::wheel(QWheelEvent* event) {
    if (state->mode() == ViewMode::grid || QApplication::activeModalWidget()) return false;
    const bool precise = isPreciseScroll(event);
    const bool pixels = !event->pixelDelta().isNull();
    const QPoint raw = pixels ? event->pixelDelta() : event->angleDelta();
    const double larger = std::abs(raw.x()) > std::abs(raw.y()) ? raw.x() : raw.y();
    const double delta = precise && !pixels ? larger / anglePerPoint : larger;
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const Qt::ScrollPhase phase = event->phase();

    if (precise) {
        if (full->canPan()) return false;  // the photo pans instead
        if (phase == Qt::ScrollMomentum) return true;
        if (phase == Qt::ScrollBegin || (phase == Qt::NoScrollPhase && now - lastWheel > gesturePause)) {
            wheelTotal = 0;
            wheelStepped = false;
        }
        lastWheel = now;
        wheelTotal += delta;
        if (!wheelStepped && std::abs(wheelTotal) > stepDistance) {
            step(wheelTotal < 0 ? +1 : -1);
            // A gesture with phases steps once; phase-less scrolling has no gesture to
            // end, so it steps again every further stretch of the same distance.
            wheelStepped = phase != Qt::NoScrollPhase;
            wheelTotal = 0;
        }
        return true;
    }
    if (delta == 0) return true;
    if (std::abs(delta) >= notch) {
        step(delta < 0 ? +1 : -1);
        return true;
    }
    // A high-resolution wheel: its parts add up to one notch per step.
    if (now - lastWheel > gesturePause || (wheelTotal != 0 && (wheelTotal < 0) != (delta < 0))) wheelTotal = 0;
    lastWheel = now;
    wheelTotal += delta;
    if (std::abs(wheelTotal) >= notch) {
        step(wheelTotal < 0 ? +1 : -1);
        wheelTotal -= std::copysign(double(notch), wheelTotal);
    }
    return true;
}

void BrowserViewController::setMode(ViewMode m) { state->setMode(m); }

void BrowserViewController::openFull(int index, bool fit) {
    if (!state->validIndex(index)) return;
    state->setCurrent(index);
    if (fit && !full->zoom().fit) full->setZoom({true, full->zoom().index, std::nullopt});
    setMode(ViewMode::full);
}

void BrowserViewController::selectRun(int to, bool adding) {
    if (!state->validIndex(to)) return;
    const int current = state->current();
    const int start = grid->anchor && state->validIndex(*grid->anchor) ? *grid->anchor
                      : state->validIndex(current)                     ? current
                                                                       : to;
    state->selectRange(start, to, adding);
    grid->anchor = start;
    state->setCurrent(to);
    interacted = true;
}

void BrowserViewController::moveInGrid(int keyCode, bool extend) {
    if (state->visible().empty()) return;
    const int columns = gridColumns();
    const int offset = keyCode == Qt::Key_Left ? -1 : keyCode == Qt::Key_Right ? 1 : keyCode == Qt::Key_Down ? columns : -columns;
    const int start = state->validIndex(state->current()) ? state->current() : 0;
    const int target = start + offset;
    if (!state->validIndex(target)) {
        QApplication::beep();
        return;
    }
    // Shift extends the run from the anchor; a plain arrow starts a new one at the target.
    int anchor = target;
    if (extend) anchor = grid->anchor && state->validIndex(*grid->anchor) ? *grid->anchor : start;
    grid->anchor = anchor;
    state->selectRange(anchor, target, false);
    state->setCurrent(target);
    scrollToCurrent();
}

void BrowserViewController::selectAll() {
    if (state->mode() == ViewMode::full) {
        selectAllVisible();
        return;
    }
    // The collection view's own Select All, which the grid reports as the user's change.
    grid->selectAll();
}

void BrowserViewController::selectAllVisible() {
    const int count = int(state->visible().size());
    std::vector<int> everything(static_cast<size_t>(count));
    std::iota(everything.begin(), everything.end(), 0);
    state->setSelection(std::move(everything));
    toast->showMessage(QStringLiteral("Selected all ") + QString::number(count));
    layoutOverlays();
}

void BrowserViewController::showIndex(int index) { state->setCurrent(index); }

void BrowserViewController::step(int offset) {
    const std::vector<int>& film = state->film();
    if (film.empty()) return;
    const int p = state->filmPosition(state->current()).value_or(0);
    showIndex(film[size_t(std::clamp(p + offset, 0, int(film.size()) - 1))]);
}

void BrowserViewController::scrollToCurrent() {
    if (state->currentPhoto())
        grid->scrollToItem(state->current(), GridCollectionView::ScrollPosition::nearestVerticalEdge);
}

void BrowserViewController::prevPhoto() { step(-1); }
void BrowserViewController::nextPhoto() { step(+1); }

// One level of the zoom table up or down; past either end the zoom stays, out of Fill.
void BrowserViewController::zoomIn() { full->setZoom({false, full->zoom().index + 1, std::nullopt}); }
void BrowserViewController::zoomOut() { full->setZoom({false, full->zoom().index - 1, std::nullopt}); }

void BrowserViewController::toggleFit() { full->setZoom({!full->zoom().fit, full->zoom().index, std::nullopt}); }
