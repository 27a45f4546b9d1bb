#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <limits>

class BrowserActions;
class BrowserGrid;
class BrowserState;
class FullView;
class QKeyEvent;
class QWheelEvent;
class QWidget;
class SheetQueue;

// A browser's keys, its scroll wheel in the full view, and moving between photos and
// between the grid and the full view. Keys are looked up in BrowserKeys: a command runs
// its action, as a menu would; the arrows in the grid go to the grid part. The wheel
// steps one photo a notch, or one per swipe of a touchpad. Keys are left alone while the
// browser is hidden, a sheet or a modal window is up, or text is typed.
// Main thread only.
class BrowserNavigation : public QObject {
    Q_OBJECT
public:
    // `browser` is the widget whose window the keys are taken from; `sheets` gives that
    // window's sheet queue, when there is one.
    BrowserNavigation(BrowserState& state, BrowserActions& actions, BrowserGrid& grid, FullView& full,
                      QWidget& browser, const std::function<SheetQueue*()>& sheets, QObject* parent);
    ~BrowserNavigation() override;

    // From now on the key presses of the browser's window come here first, while the
    // browser is on show.
    void watchKeys();
    // Does what the key asks; false when the browser leaves the key alone.
    bool handleKey(QKeyEvent* event);
    // The browser handles this key: menu shortcuts must leave it to the browser.
    bool claimsKey(const QKeyEvent* event);
    // The wheel in the full view steps through the photos; false when the photo pans.
    bool wheel(QWheelEvent* event);

    // The full view on the current photo, when there is one.
    void openCurrent();
    // Moves `offset` places along the filmstrip, stopping at either end.
    void step(int offset);
    // Select All: in the grid as the user's own selection, in the full view with a toast.
    void selectAll();
    // One level of the zoom table up or down; past either end the zoom stays, out of Fill.
    void zoomIn();
    void zoomOut();
    void toggleFit();

Q_SIGNALS:
    // A key reached the browser.
    void interacted();
    // A short message for the toast.
    void message(const QString& text);

private:
    // The full view on the photo at `index`, filling the view when `fit` asks.
    void openFull(int index, bool fit);
    // What a key would do here, or nothing when the browser leaves it alone.
    std::function<void()> keyAction(const QKeyEvent* event);
    bool keysRefused() const;

    BrowserState& state_;
    BrowserActions& actions_;
    BrowserGrid& grid_;
    FullView& full_;
    QWidget& browser_;
    const std::function<SheetQueue*()>& sheets_;
    QObject* keyMonitor_ = nullptr;  // application event filter for key presses
    double lastWheel_ = -std::numeric_limits<double>::infinity();  // seconds since the epoch
    double wheelTotal_ = 0;          // precise scroll gathered in this gesture
    bool wheelStepped_ = false;      // this wheel gesture has stepped
};
