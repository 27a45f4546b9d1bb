#pragma once
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <Qt>

class WheelScrollView;

// Key, mouse and wheel events made by the program, for the UI test. Keys and mouse events
// are posted to the end of the event queue, addressed to the widget a real one would reach,
// so they travel the application's own way: its event filters (the browser's key monitor),
// shortcuts (QApplication turns a posted key press into a shortcut override first), the
// focus widget and window-modal sheets.
//
// Main thread only. An event with no widget to go to is dropped.
namespace SyntheticEvents {
// A key press (no release) to the focus widget of the open modal sheet or dialog, else of
// the active window, else of `window`; to that window itself when nothing in it has focus.
void pressKey(QWidget* window, Qt::Key key, const QString& text = {},
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A left-button press, drags and release at points in `window`'s coordinates. The widget
// under the press receives the whole gesture, as if it had grabbed the mouse.
class MouseGesture {
public:
    explicit MouseGesture(QWidget* window) : window_(window) {}
    void press(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void drag(const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

private:
    void post(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    QPointer<QWidget> window_;
    QPointer<QWidget> receiver_;
};

// One notch of a mouse wheel (no pixel deltas), downwards when `lines` is negative, handed
// straight to the scroll view: its wheel hook first, its own scrolling when the hook
// declines. Sent at once, not queued.
void wheel(WheelScrollView* scroll, int lines);
}  // namespace SyntheticEvents
