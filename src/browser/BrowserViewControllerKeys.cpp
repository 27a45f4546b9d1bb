// Keys, wheel, navigation and the switch between the grid and the full view.
#include "browser/BrowserViewController.h"
#include "browser/FullView.h"
#include "browser/GridCollectionView.h"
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

bool isTextEditor(const QWidget* w) {
    if (!w) return false;
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

bool isArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }
bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Keys are left alone without a window, while a sheet is up and while text is typed.
bool keysRefused(BrowserViewController& b) {
    if (!b.window() || !b.isVisible()) return true;
    if (QApplication::activeModalWidget() || (b.sheets && b.sheets() && b.sheets()->isShowing())) return true;
    return isTextEditor(QApplication::focusWidget());
}
}  // namespace

// What a key does here, without doing it: empty when the browser leaves the key alone.
// The key monitor asks this before menu shortcuts run, so that a menu never takes a key
// the browser handles.
std::function<void()> BrowserViewController::keyAction(const QKeyEvent* event) {
    if (keysRefused(*this)) return {};

    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    const QString chars = event->text().toLower();
    const bool command = mods & Qt::ControlModifier;  // the platform's Command
    const bool isFull = mode == ViewMode::full;

    if (command && key == Qt::Key_A && isFull) return [this] { selectAllVisible(); };
    // Delete (with or without Ctrl) moves to the Bin and "e" hands photos to the editing
    // application; neither command is part of the browser yet, so those keys go on.
    if (command) return {};
    if ((mods & Qt::MetaModifier) || (mods & Qt::AltModifier)) return {};
    if (chars.size() == 1 && chars[0] >= u'0' && chars[0] <= u'9') {
        const int tag = chars[0].unicode() - u'0';
        // Holding the key down tags once.
        if (event->isAutoRepeat()) return [] {};
        return [this, tag] { applyTag(tag); };
    }
    if (isFull) {
        if (key == Qt::Key_Right || key == Qt::Key_Down) return [this] { step(+1); };
        if (key == Qt::Key_Left || key == Qt::Key_Up) return [this] { step(-1); };
        if (isReturn(key) || key == Qt::Key_Escape) return [this] { setMode(ViewMode::grid); };
        if (key == Qt::Key_Space) return [this] { full->player->togglePlay(); };
        if (chars == QLatin1String("+") || chars == QLatin1String("=")) return [this] { zoomIn(); };
        if (chars == QLatin1String("-") || chars == QLatin1String("_")) return [this] { zoomOut(); };
        if (chars == QLatin1String("z")) return [this] { toggleFit(); };
        if (chars == QLatin1String("f")) return [this] { toggleFilmstrip(); };
        if (chars == QLatin1String("i")) return [this] { toggleInfo(); };
        return {};
    }
    if (chars == QLatin1String("+") || chars == QLatin1String("=")) return [this] { nudgeThumbs(true); };
    if (chars == QLatin1String("-") || chars == QLatin1String("_")) return [this] { nudgeThumbs(false); };
    if (isReturn(key) || key == Qt::Key_Space)
        return [this] {
            if (validIndex(current)) setMode(ViewMode::full);
        };
    if (chars == QLatin1String("z")) return [this] { openFull(current, true); };
    if (isArrow(key)) {
        const bool extend = mods & Qt::ShiftModifier;
        return [this, key, extend] { moveInGrid(key, extend); };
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
    if (mode == ViewMode::grid || QApplication::activeModalWidget()) return false;
    const bool precise = !event->pixelDelta().isNull();
    const QPoint raw = precise ? event->pixelDelta() : event->angleDelta();
    const double delta = std::abs(raw.x()) > std::abs(raw.y()) ? raw.x() : raw.y();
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
            // A touchpad gesture steps once, with or without phases: without them the
            // gesture lasts until the events pause.
            wheelStepped = true;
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

void BrowserViewController::setMode(ViewMode m) {
    mode = m;
    const bool isGrid = m == ViewMode::grid;
    // The full view is laid over the split view, which keeps its place in the layout.
    gridBar->setVisible(isGrid);
    fullStage->setVisible(!isGrid);
    fullBar->setVisible(!isGrid);
    filterBar->setFixedHeight(isGrid ? 40 : 0);
    if (!isGrid) {
        fullStage->raise();
        empty->hide();
        const std::vector<int> selected = selectedIndices();
        if (selected.size() >= 2) {
            std::vector<PhotoRef> items;
            for (int i : selected) items.push_back(visible[size_t(i)]);
            fullItems = std::move(items);
            if (std::find(selected.begin(), selected.end(), current) == selected.end()) current = selected.front();
        } else {
            fullItems.reset();
        }
        refreshFilm();
        showIndex(current);
        full->setFocus(Qt::OtherFocusReason);
        layoutOverlays();
        updateStatus();
        return;
    }
    full->player->clear();
    full->gifView->clear();
    full->display(nullptr);
    fullItems.reset();
    filmIndices.resize(visible.size());
    std::iota(filmIndices.begin(), filmIndices.end(), 0);
    if (onTitleChanged) onTitleChanged(titleFor(folder));
    empty->setVisible(visible.empty());
    // The filter bar is back: lay the grid out at its final height now, or the scroll below
    // would put the current photo under the status bar by the filter bar's height.
    if (layout()) layout()->activate();
    layoutOverlays();
    if (validIndex(current)) {
        if (!grid->isSelected(current)) setSelectedIndices({current});
        grid->scrollToItem(current, GridCollectionView::ScrollPosition::nearestVerticalEdge);
    }
    updateSizeRange();
    grid->invalidateLayout();
    grid->setFocus(Qt::OtherFocusReason);
    updateStatus();
}

void BrowserViewController::openFull(int index, bool fit) {
    if (!validIndex(index)) return;
    current = index;
    if (fit && !full->fit) {
        full->customPercent.reset();
        full->fit = true;
        full->applyZoom();
    }
    setMode(ViewMode::full);
}

void BrowserViewController::selectRun(int to, bool adding) {
    if (!validIndex(to)) return;
    const int start = grid->anchor && validIndex(*grid->anchor) ? *grid->anchor
                      : validIndex(current)                      ? current
                                                                 : to;
    std::vector<int> selection = adding ? selectedIndices() : std::vector<int>{};
    for (int i = std::min(start, to); i <= std::max(start, to); ++i) selection.push_back(i);
    setSelectedIndices(selection);
    grid->anchor = start;
    current = to;
    interacted = true;
    updateStatus();
}

void BrowserViewController::moveInGrid(int keyCode, bool extend) {
    if (visible.empty()) return;
    const int columns = gridColumns();
    const int offset = keyCode == Qt::Key_Left ? -1 : keyCode == Qt::Key_Right ? 1 : keyCode == Qt::Key_Down ? columns : -columns;
    const int start = validIndex(current) ? current : 0;
    const int target = start + offset;
    if (!validIndex(target)) {
        QApplication::beep();
        return;
    }
    if (extend) {
        const int anchor = grid->anchor && validIndex(*grid->anchor) ? *grid->anchor : start;
        grid->anchor = anchor;
        std::vector<int> run;
        for (int i = std::min(anchor, target); i <= std::max(anchor, target); ++i) run.push_back(i);
        setSelectedIndices(run);
    } else {
        setSelectedIndices({target});
        grid->anchor = target;
    }
    current = target;
    grid->scrollToItem(current, GridCollectionView::ScrollPosition::nearestVerticalEdge);
    updateStatus();
}

void BrowserViewController::selectAllVisible() {
    std::vector<int> everything(visible.size());
    std::iota(everything.begin(), everything.end(), 0);
    setSelectedIndices(everything);
    updateStatus();
    toast->showMessage(QStringLiteral("Selected all ") + QString::number(visible.size()));
    layoutOverlays();
}

std::vector<int> BrowserViewController::fullIndices() const {
    std::vector<int> indices;
    if (!fullItems) {
        indices.resize(visible.size());
        std::iota(indices.begin(), indices.end(), 0);
        return indices;
    }
    std::unordered_map<QString, int> byPath;
    for (int i = 0; i < int(visible.size()); ++i) byPath.emplace(visible[size_t(i)]->path, i);
    for (const auto& item : *fullItems) {
        auto it = byPath.find(item->path);
        if (it != byPath.end()) indices.push_back(it->second);
    }
    return indices;
}

void BrowserViewController::refreshFilm() {
    if (mode == ViewMode::full) {
        filmIndices = fullIndices();
    } else {
        filmIndices.resize(visible.size());
        std::iota(filmIndices.begin(), filmIndices.end(), 0);
    }
    if (mode == ViewMode::full && fullItems) {
        if (filmIndices.empty()) {
            fullItems.reset();
            filmIndices.resize(visible.size());
            std::iota(filmIndices.begin(), filmIndices.end(), 0);
        } else if (std::find(filmIndices.begin(), filmIndices.end(), current) == filmIndices.end()) {
            auto next = std::find_if(filmIndices.begin(), filmIndices.end(), [this](int i) { return i > current; });
            current = next != filmIndices.end() ? *next : filmIndices.back();
        }
    }
    syncingFilm = true;
    full->filmstrip->reloadData();
    const auto at = std::find(filmIndices.begin(), filmIndices.end(), current);
    if (at != filmIndices.end()) full->filmstrip->setSelectedItems({int(at - filmIndices.begin())});
    syncingFilm = false;
}

void BrowserViewController::showIndex(int index) {
    if (!validIndex(index)) {
        full->display(nullptr);
        updateStatus();
        return;
    }
    current = index;
    full->display(visible[size_t(index)]);
    if (onTitleChanged) onTitleChanged(visible[size_t(index)]->name);
    const auto at = std::find(filmIndices.begin(), filmIndices.end(), index);
    if (at != filmIndices.end()) {
        syncingFilm = true;
        const int position = int(at - filmIndices.begin());
        full->filmstrip->setSelectedItems({position});
        full->filmstrip->scrollToItem(position, GridCollectionView::ScrollPosition::centeredHorizontally);
        syncingFilm = false;
    }
    prefetch(index);
    updateFullBar();
    updateStatus();
}

void BrowserViewController::step(int offset) {
    if (filmIndices.empty()) return;
    const auto at = std::find(filmIndices.begin(), filmIndices.end(), current);
    const int p = at == filmIndices.end() ? 0 : int(at - filmIndices.begin());
    const int next = std::clamp(p + offset, 0, int(filmIndices.size()) - 1);
    if (filmIndices[size_t(next)] != current) showIndex(filmIndices[size_t(next)]);
}

void BrowserViewController::scrollToCurrent() {
    if (validIndex(current)) grid->scrollToItem(current, GridCollectionView::ScrollPosition::nearestVerticalEdge);
}

void BrowserViewController::backToGrid() { setMode(ViewMode::grid); }
void BrowserViewController::prevPhoto() { step(-1); }
void BrowserViewController::nextPhoto() { step(+1); }

void BrowserViewController::zoomIn() {
    full->customPercent.reset();
    full->zoomIndex = std::clamp(full->zoomIndex + 1, 0, int(FullView::zooms.size()) - 1);
    full->fit = false;
    full->applyZoom();
}

void BrowserViewController::zoomOut() {
    full->customPercent.reset();
    full->zoomIndex = std::clamp(full->zoomIndex - 1, 0, int(FullView::zooms.size()) - 1);
    full->fit = false;
    full->applyZoom();
}

void BrowserViewController::toggleFit() {
    full->customPercent.reset();
    full->fit = !full->fit;
    full->applyZoom();
}
