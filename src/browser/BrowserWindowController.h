#pragma once
#include "browser/BrowserActions.h"
#include "browser/BrowserOptions.h"
#include "browser/ViewMode.h"
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <optional>

class BrowserViewController;
class BrowserWindow;

// One browser window, or one tab of a browser window. It makes the window, sizes it,
// owns the browser shown in it and forwards the photo and view commands to it.
class BrowserWindowController : public QObject {
    Q_OBJECT
public:
    BrowserWindowController(std::optional<QString> folder, ViewMode initialView,
                            std::optional<QSizeF> size, BrowserOptions options = {});
    ~BrowserWindowController() override;

    BrowserViewController* const browser;
    // The window the tab lives in now (tabs can move into another window).
    BrowserWindow* window() const { return window_; }
    // Moves this tab into another browser window, right after `after` when given.
    void joinWindow(BrowserWindow* other, BrowserWindowController* after);
    void showWindow();

    // The content size of a new window: per axis, the wanted size (1600 x 1000 when
    // none) but no more than 96 % of the screen's visible area (1440 x 900 without one).
    static QSizeF contentSize(std::optional<QSizeF> wanted, std::optional<QRectF> screen);

    // A photo or view command of the menu bar, for this tab's browser.
    void run(BrowserCommand command);

Q_SIGNALS:
    // The tab or its window is closing; the owner drops this controller.
    void willClose(BrowserWindowController* controller);

private:
    void attach(BrowserWindow* window);
    QPointer<BrowserWindow> window_;
};
