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

private:
    void openNext();
    QWidget* window_;
    QPointer<QDialog> current_;
    std::deque<QPointer<QDialog>> waiting_;
};
