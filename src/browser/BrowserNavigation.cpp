#include "browser/BrowserNavigation.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserGrid.h"
#include "browser/BrowserKeys.h"
#include "browser/BrowserState.h"
#include "browser/FullView.h"
#include "controls/SheetQueue.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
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

// Passes the key presses of one browser's window to its navigation while the browser is
// the tab on show.
class KeyMonitor : public QObject {
public:
    KeyMonitor(BrowserNavigation* navigation, QWidget* browser) : navigation_(navigation), browser_(browser) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const bool press = event->type() == QEvent::KeyPress;
        const bool shortcut = event->type() == QEvent::ShortcutOverride;
        if ((!press && !shortcut) || !browser_ || !browser_->isVisible()) return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || widget->window() != browser_->window()) return false;
        // Key presses reach the focus widget and then travel up; answer the first only.
        if (widget != QApplication::focusWidget() && QApplication::focusWidget()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (shortcut) {
            // Accepting the override keeps a menu shortcut from taking a key the browser
            // handles: the key then arrives as a key press.
            if (navigation_->claimsKey(key)) event->accept();
            return false;
        }
        return navigation_->handleKey(key);
    }

private:
    BrowserNavigation* const navigation_;  // deletes this monitor before it goes
    QPointer<QWidget> browser_;
};
}  // namespace

BrowserNavigation::BrowserNavigation(BrowserState& state, BrowserActions& actions, BrowserGrid& grid,
                                     FullView& full, QWidget& browser,
                                     const std::function<SheetQueue*()>& sheets, QObject* parent)
    : QObject(parent), state_(state), actions_(actions), grid_(grid), full_(full), browser_(browser), sheets_(sheets) {}

BrowserNavigation::~BrowserNavigation() {
    // The key monitor is an application-wide filter: it must not outlive us.
    delete keyMonitor_;
}

void BrowserNavigation::watchKeys() {
    if (!keyMonitor_) keyMonitor_ = new KeyMonitor(this, &browser_);
}

// Keys are left alone without a window, while a sheet is up and while text is typed.
bool BrowserNavigation::keysRefused() const {
    if (!browser_.window() || !browser_.isVisible()) return true;
    if (QApplication::activeModalWidget() || (sheets_ && sheets_() && sheets_()->isShowing())) return true;
    return isTextEditor(QApplication::focusWidget());
}

// What a key does here, without doing it: empty when the browser leaves the key alone.
// The key monitor asks this before menu shortcuts run, so that a menu never takes a key
// the browser handles. Keys that give a command run its action, as a menu would.
std::function<void()> BrowserNavigation::keyAction(const QKeyEvent* event) {
    if (keysRefused()) return {};
    const std::optional<BrowserKey> meant = BrowserKeys::lookup(*event, state_.mode());
    if (!meant) return {};
    using Kind = BrowserKey::Kind;
    switch (meant->kind) {
    case Kind::command: return [this, c = meant->command] { actions_.run(c); };
    case Kind::swallowed: return [] {};
    case Kind::playOrPause: return [this] { full_.player->togglePlay(); };
    case Kind::openFilling: return [this] { openFull(state_.current(), true); };
    case Kind::moveInGrid: return [this, key = meant->key, extend = meant->extend] { grid_.moveByKey(key, extend); };
    }
    return {};
}

bool BrowserNavigation::handleKey(QKeyEvent* event) {
    if (keysRefused()) return false;
    Q_EMIT interacted();
    const auto action = keyAction(event);
    if (!action) return false;
    action();
    return true;
}

bool BrowserNavigation::claimsKey(const QKeyEvent* event) { return bool(keyAction(event)); }

bool BrowserNavigation::wheel(QWheelEvent* event) {
    if (state_.mode() == ViewMode::grid || QApplication::activeModalWidget()) return false;
    const bool precise = isPreciseScroll(event);
    const bool pixels = !event->pixelDelta().isNull();
    const QPoint raw = pixels ? event->pixelDelta() : event->angleDelta();
    const double larger = std::abs(raw.x()) > std::abs(raw.y()) ? raw.x() : raw.y();
    const double delta = precise && !pixels ? larger / anglePerPoint : larger;
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const Qt::ScrollPhase phase = event->phase();

    if (precise) {
        if (full_.canPan()) return false;  // the photo pans instead
        if (phase == Qt::ScrollMomentum) return true;
        if (phase == Qt::ScrollBegin || (phase == Qt::NoScrollPhase && now - lastWheel_ > gesturePause)) {
            wheelTotal_ = 0;
            wheelStepped_ = false;
        }
        lastWheel_ = now;
        wheelTotal_ += delta;
        if (!wheelStepped_ && std::abs(wheelTotal_) > stepDistance) {
            step(wheelTotal_ < 0 ? +1 : -1);
            // A gesture with phases steps once; phase-less scrolling has no gesture to
            // end, so it steps again every further stretch of the same distance.
            wheelStepped_ = phase != Qt::NoScrollPhase;
            wheelTotal_ = 0;
        }
        return true;
    }
    if (delta == 0) return true;
    if (std::abs(delta) >= notch) {
        step(delta < 0 ? +1 : -1);
        return true;
    }
    // A high-resolution wheel: its parts add up to one notch per step.
    if (now - lastWheel_ > gesturePause || (wheelTotal_ != 0 && (wheelTotal_ < 0) != (delta < 0))) wheelTotal_ = 0;
    lastWheel_ = now;
    wheelTotal_ += delta;
    if (std::abs(wheelTotal_) >= notch) {
        step(wheelTotal_ < 0 ? +1 : -1);
        wheelTotal_ -= std::copysign(double(notch), wheelTotal_);
    }
    return true;
}

void BrowserNavigation::openFull(int index, bool fit) {
    if (!state_.validIndex(index)) return;
    state_.setCurrent(index);
    if (fit && !full_.zoom().fit) full_.setZoom({true, full_.zoom().index, std::nullopt});
    state_.setMode(ViewMode::full);
}

void BrowserNavigation::openCurrent() {
    if (state_.currentPhoto()) state_.setMode(ViewMode::full);
}

void BrowserNavigation::step(int offset) {
    const std::vector<int>& film = state_.film();
    if (film.empty()) return;
    const int p = state_.filmPosition(state_.current()).value_or(0);
    state_.setCurrent(film[size_t(std::clamp(p + offset, 0, int(film.size()) - 1))]);
}

void BrowserNavigation::selectAll() {
    if (state_.mode() == ViewMode::grid) {
        // The collection view's own Select All, which the grid reports as the user's change.
        grid_.selectAll();
        return;
    }
    const int count = int(state_.visible().size());
    std::vector<int> everything(static_cast<size_t>(count));
    std::iota(everything.begin(), everything.end(), 0);
    state_.setSelection(std::move(everything));
    Q_EMIT message(QStringLiteral("Selected all ") + QString::number(count));
}

// Where nothing can be zoomed the keys leave the zoom as it is for the next photo.
void BrowserNavigation::zoomIn() {
    if (full_.canZoom()) full_.setZoom({false, full_.zoom().index + 1, std::nullopt});
}
void BrowserNavigation::zoomOut() {
    if (full_.canZoom()) full_.setZoom({false, full_.zoom().index - 1, std::nullopt});
}
void BrowserNavigation::toggleFit() {
    if (full_.canZoom()) full_.setZoom({!full_.zoom().fit, full_.zoom().index, std::nullopt});
}
