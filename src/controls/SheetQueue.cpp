/*
 * Lines up window-modal dialogs and opens the next when the current one finishes. present and the
 * finished handler both lead to openNext, which does nothing while a dialog is current.
 */
#include "controls/SheetQueue.h"
#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>

SheetQueue::SheetQueue(QWidget* window) : QObject(window), window_(window) {}

void SheetQueue::present(QDialog* dialog) {
    // The flags are passed along because setParent without them resets the window flags and would
    // embed the dialog in the window.
    if (dialog->parentWidget() != window_) dialog->setParent(window_, dialog->windowFlags() | Qt::Sheet);
    dialog->setWindowModality(Qt::WindowModal);
    for (QAction* a : window_->actions())
        if (!dialog->actions().contains(a)) dialog->addAction(a);
    waiting_.push_back(dialog);
    if (!current_) openNext();
}

void SheetQueue::withdraw(QDialog* dialog) {
    if (!dialog) return;
    if (dialog == current_) {
        // Rejecting emits finished, whose handler clears current_, deletes the dialog and moves
        // the queue on.
        dialog->reject();
        return;
    }
    const auto at = std::find(waiting_.begin(), waiting_.end(), dialog);
    if (at == waiting_.end()) return;
    waiting_.erase(at);
    dialog->deleteLater();
}

void SheetQueue::openNext() {
    if (current_) return;
    // A dialog destroyed elsewhere while it waited has left a null pointer, which is passed over.
    while (!waiting_.empty() && !current_) {
        current_ = waiting_.front();
        waiting_.pop_front();
    }
    if (!current_) return;
    QDialog* dialog = current_;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Cleared at once, so a dialog presented from here on can open without waiting for the
        // timer.
        if (current_ == dialog) current_ = nullptr;
        dialog->deleteLater();
        // After the finishing dialog's own handlers have run. The last sheet gone, the keys
        // go back to the window it sat on.
        QTimer::singleShot(0, this, [this] {
            openNext();
            if (!current_ && window_->isVisible()) window_->activateWindow();
        });
    });
    dialog->open();
}

bool SheetQueue::isSheet(const QWidget* window) {
    return window && window->isWindow() && window->windowModality() == Qt::WindowModal && window->parentWidget();
}
