/*
 * Shows the update dialogs and passes the user's answers back through callbacks. One message box
 * and one progress dialog are kept at a time: showMessage() replaces the previous box, while
 * progressWindow() reuses its dialog from download to installation. The dialogs delete themselves
 * on closing, and the callback for cancelling is held in cancel_ so that each progress report can
 * renew it.
 */
#include "app/UpdatePrompts.h"
#include "library/ByteCount.h"
#include <QIcon>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <memory>
#include <utility>

namespace {
const QString windowTitle = QStringLiteral("Software Update");
}

UpdatePrompts::~UpdatePrompts() {
    delete message_;
    // Cut off first, so that the deletion cannot run the cancel callback through this object.
    if (progress_) progress_->disconnect();
    delete progress_;
}

QMessageBox* UpdatePrompts::showMessage(const QString& text, const QString& detail) {
    // Deleting an update question that is still unanswered runs its reply with false here, before
    // the new box exists.
    delete message_;
    auto* box = new QMessageBox(QMessageBox::NoIcon, windowTitle, text, QMessageBox::NoButton);
    box->setInformativeText(detail);
    const QIcon icon(QStringLiteral(":/icons/quillmoor.svg"));
    box->setWindowIcon(icon);
    box->setIconPixmap(icon.pixmap(64, 64));
    box->setAttribute(Qt::WA_DeleteOnClose);
    message_ = box;
    return box;
}

void UpdatePrompts::showUpdateFound(const UpdateItem& item, const QString& currentVersion,
                                    std::function<void(bool install)> reply) {
    QMessageBox* box = showMessage(
        QStringLiteral("A new version of Quillmoor is available."),
        QStringLiteral("Quillmoor %1 is available; you have %2. Install it now? Quillmoor restarts "
                       "when it is installed.")
            .arg(item.displayVersion, currentVersion));
    QPushButton* install = box->addButton(QStringLiteral("Install and Restart"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    box->setDefaultButton(install);
    // Closing the window answers Later, and so does a window that goes without an answer.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared by both handlers: a click reports through finished, and the later
    // destroyed signal finds it set, so reply runs once.
    QObject::connect(box, &QDialog::finished, box, [box, install, reply, answered] {
        if (!std::exchange(*answered, true)) reply(box->clickedButton() == install);
    });
    // By this signal the message box part is already gone, so clickedButton() cannot be asked and
    // the answer is simply false.
    QObject::connect(box, &QObject::destroyed, [reply, answered] {
        if (!std::exchange(*answered, true)) reply(false);
    });
    box->show();
}

void UpdatePrompts::showUpToDate(const QString& currentVersion) {
    QMessageBox* box = showMessage(QStringLiteral("You’re up to date."),
                                   QStringLiteral("Quillmoor %1 is the newest version.").arg(currentVersion));
    box->addButton(QMessageBox::Ok);
    box->show();
}

void UpdatePrompts::showCannotUpdate(const QString& reason) {
    QMessageBox* box = showMessage(QStringLiteral("This copy of Quillmoor doesn’t update itself."), reason);
    box->addButton(QMessageBox::Ok);
    box->show();
}

void UpdatePrompts::showUpdateError(const QString& error) {
    QMessageBox* box = showMessage(QStringLiteral("Quillmoor couldn’t be updated."), error);
    box->addButton(QMessageBox::Ok);
    box->show();
}

QProgressDialog* UpdatePrompts::progressWindow(const QString& label) {
    if (!progress_) {
        progress_ = new QProgressDialog;
        progress_->setWindowTitle(windowTitle);
        progress_->setWindowIcon(QIcon(QStringLiteral(":/icons/quillmoor.svg")));
        progress_->setMinimumWidth(420);
        progress_->setAttribute(Qt::WA_DeleteOnClose);
        // Reaching the maximum must not hide or reset the dialog, because the installing stage
        // goes on using it.
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setMinimumDuration(0);
        // The callback is moved out of cancel_ before it runs, so a second signal cannot repeat
        // it.
        QObject::connect(progress_, &QProgressDialog::canceled, progress_, [this] {
            if (auto cancel = std::exchange(cancel_, {})) cancel();
        });
    }
    progress_->setLabelText(label);
    return progress_;
}

void UpdatePrompts::showDownloadProgress(const UpdateItem& item, qint64 received, std::function<void()> cancel) {
    cancel_ = std::move(cancel);
    QProgressDialog* window = progressWindow(
        QStringLiteral("Downloading Quillmoor %1 (%2 of %3)…")
            .arg(item.displayVersion, ByteCount::file(received), ByteCount::file(item.length)));
    // Whole kilobytes keep the range inside an int for any program size.
    window->setRange(0, static_cast<int>(item.length / 1024));
    // For a download of 50,000,000 bytes the range ends at 48828, and 25,000,000 received puts the
    // bar at 24414.
    window->setValue(static_cast<int>(received / 1024));
    window->show();
}

void UpdatePrompts::showInstalling(const UpdateItem& item) {
    cancel_ = {};
    QProgressDialog* window = progressWindow(QStringLiteral("Installing Quillmoor %1…").arg(item.displayVersion));
    // Installing cannot be cancelled: the button goes, and closing the window finds cancel_ empty.
    window->setCancelButton(nullptr);
    // A range of 0 to 0 turns the bar into a busy indicator.
    window->setRange(0, 0);
    window->show();
}

void UpdatePrompts::raise() {
    // The progress dialog comes first; the message box is raised only when there is none.
    for (QWidget* window : {static_cast<QWidget*>(progress_.data()), static_cast<QWidget*>(message_.data())}) {
        if (!window) continue;
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
}

void UpdatePrompts::dismissProgress() {
    cancel_ = {};
    if (!progress_) return;
    progress_->disconnect();
    // Deleted later, since this may be called from the dialog's own canceled signal. The pointer
    // is cleared now so that progressWindow() makes a new dialog instead of reusing this one.
    progress_->deleteLater();
    progress_ = nullptr;
}
