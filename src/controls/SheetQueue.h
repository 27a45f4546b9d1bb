#pragma once
#include <QObject>
#include <QDialog>
#include <QPointer>
#include <deque>

class QDialog;
class QWidget;

// The sheets of one window: window-modal dialogs shown one at a time. A dialog handed
// over while another is up waits and opens when the one before it has finished. The
// queue owns its dialogs and deletes each after it has finished.
//
// A sheet blocks its window's own keys and menu bar, but not the program's: the actions
// added to the window itself (the application's commands: Quit, New Window, Settings…)
// are added to each sheet as well, so their keys keep working while it is up. Actions of
// the widgets inside the window (the browser's photo keys) stay held back.
class SheetQueue : public QObject {
    Q_OBJECT
public:
    explicit SheetQueue(QWidget* window);
    void present(QDialog* dialog);
    // Takes a dialog back: rejected when it is up, dropped unseen while it waits.
    void withdraw(QDialog* dialog);
    bool isShowing() const { return !current_.isNull(); }
    QDialog* current() const { return current_; }
    int waiting() const { return int(waiting_.size()); }
    // A sheet on some window (the active window while one is up): a window-modal dialog
    // with a parent window.
    static bool isSheet(const QWidget* window);

private:
    void openNext();
    QWidget* window_;
    QPointer<QDialog> current_;
    std::deque<QPointer<QDialog>> waiting_;
};
