/*
 * Ties one browser to the window that shows it as a tab. The controller owns the browser
 * throughout, while the window can change through joinWindow and is deleted by whichever
 * controller leaves it empty. The window's closing signal is passed on as willClose, and the
 * browser's title goes back to its tab.
 */
#include "browser/BrowserWindowController.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "library/Palette.h"
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

BrowserWindowController::BrowserWindowController(std::optional<QString> folder, ViewMode initialView,
                                                 std::optional<QSizeF> size, BrowserOptions options)
    : browser(new BrowserViewController(std::move(folder), initialView, options)) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSizeF content = contentSize(
        size, screen ? std::optional<QRectF>(screen->availableGeometry()) : std::nullopt);
    auto* window = new BrowserWindow;
    window->setMinimumSize(960, 600);
    attach(window);
    window->addTab(this);
    window->setCurrent(this);
    // Sized before it is moved, because the centring below uses the window's final width and
    // height.
    window->resize(int(std::lround(content.width())), int(std::lround(content.height())));
    if (screen) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

BrowserWindowController::~BrowserWindowController() {
    if (window_) {
        // The tab goes first, since removeTab still uses the browser. The window is deleted later
        // because this may run inside one of its own signals.
        window_->removeTab(this);
        if (window_->controllers().isEmpty()) window_->deleteLater();
    }
    delete browser;
}

// With no wanted size, a 1920 x 1080 area gives 1600 x 1000, and a 1440 x 900 area gives 1382.4 x
// 864.
QSizeF BrowserWindowController::contentSize(std::optional<QSizeF> wanted, std::optional<QRectF> screen) {
    const QSizeF area = screen ? screen->size() : QSizeF(1440, 900);
    const QSizeF want = wanted.value_or(QSizeF(1600, 1000));
    return {std::min(0.96 * area.width(), want.width()), std::min(0.96 * area.height(), want.height())};
}

void BrowserWindowController::attach(BrowserWindow* window) {
    // Without this, the closing signals of a window the tab has left would still arrive here.
    if (window_) disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    connect(window, &BrowserWindow::tabWillClose, this, [this](BrowserWindowController* closing) {
        if (closing == this) Q_EMIT willClose(this);
    });
    // Both callbacks read window_ when called, so they follow the tab into another window.
    browser->sheets = [this] { return window_ ? window_->sheets() : nullptr; };
    browser->onTitleChanged = [this](const QString& title) {
        if (window_) window_->setTabTitle(this, title);
    };
}

void BrowserWindowController::joinWindow(BrowserWindow* other, BrowserWindowController* after) {
    if (!other || other == window_) return;
    BrowserWindow* old = window_;
    // Must come before addTab: removeTab unparents the browser, which would pull it out of the new
    // stack.
    if (old) old->removeTab(this);
    attach(other);
    // Without `after` the tab goes last; if `after` isn't in that window, indexOf gives -1 and the
    // tab goes first.
    const int at = after ? other->indexOf(after) + 1 : -1;
    other->addTab(this, at);
    other->setCurrent(this);
    if (old && old->controllers().isEmpty()) old->deleteLater();
}

void BrowserWindowController::showWindow() {
    if (!window_) return;
    window_->setCurrent(this);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// Each command runs the browser's own action, as its menu item and its key do.
void BrowserWindowController::run(BrowserCommand command) { browser->actions->run(command); }
