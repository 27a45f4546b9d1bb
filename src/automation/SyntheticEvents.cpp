/*
 * Builds Qt input events and chooses the widget that gets them. Keys look up their receiver on
 * each call, whereas a mouse gesture fixes it at the press and keeps it until the release. Posted
 * events are handled only once control returns to the event loop, so a caller cannot see their
 * effect straight away; the wheel event takes effect before its call returns.
 */
#include "automation/SyntheticEvents.h"
#include "browser/WheelScrollView.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace SyntheticEvents {
namespace {
constexpr int notch = 120;  // one step of a classic mouse wheel

QWidget* keyReceiver(QWidget* window) {
    QWidget* top = QApplication::activeModalWidget();
    if (!top) top = QApplication::activeWindow();
    if (!top) top = window;
    if (!top) return nullptr;
    QWidget* focus = top->focusWidget();
    return focus ? focus : top;
}
}  // namespace

void pressKey(QWidget* window, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
    if (QWidget* receiver = keyReceiver(window))
        QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
}

void MouseGesture::press(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    // Where no child lies under the point, the window itself takes the gesture.
    receiver_ = window_ ? window_->childAt(at) : nullptr;
    if (!receiver_) receiver_ = window_;
    post(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
}

void MouseGesture::drag(const QPoint& to, Qt::KeyboardModifiers modifiers) {
    post(QEvent::MouseMove, to, Qt::LeftButton, modifiers);
}

void MouseGesture::release(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    // Qt lists the buttons still held after the event, so a release of the only one carries none.
    post(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
    receiver_ = nullptr;
}

void MouseGesture::post(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers modifiers) {
    // Either widget may have been destroyed in mid-gesture, which clears its pointer.
    if (!window_ || !receiver_) return;
    const QPointF local = receiver_->mapFrom(window_, QPointF(at));
    const QPointF global = window_->mapToGlobal(QPointF(at));
    // A move is caused by no button; the held one is passed in buttons instead.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QCoreApplication::postEvent(receiver_, new QMouseEvent(type, local, QPointF(at), global, button, buttons,
                                                           modifiers));
}

void wheel(WheelScrollView* scroll, int lines) {
    if (!scroll) return;
    QWidget* target = scroll->viewport();
    const QPointF centre = QRectF(target->rect()).center();
    // With lines at -3 the angle delta is -360.
    QWheelEvent event(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, lines * notch), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The scroll view's own wheel handling asks its hook first.
    QCoreApplication::sendEvent(target, &event);
}
}  // namespace SyntheticEvents
