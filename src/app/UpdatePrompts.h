#pragma once
#include "platform/update/UpdaterDelegate.h"
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <functional>

// The software updater's windows: the offer of a newer build, the answers to "Check for
// Updates…", and the progress of a download the user chose. Main thread. Each window is
// non-modal and deleted when it closes; a new answer replaces a message still open.
class UpdatePrompts : public UpdateUserDriver {
public:
    ~UpdatePrompts() override;

    void showUpdateFound(const UpdateItem& item, const QString& currentVersion,
                         std::function<void(bool install)> reply) override;
    void showUpToDate(const QString& currentVersion) override;
    void showCannotUpdate(const QString& reason) override;
    void showUpdateError(const QString& error) override;
    void showDownloadProgress(const UpdateItem& item, qint64 received, std::function<void()> cancel) override;
    void showInstalling(const UpdateItem& item) override;
    void dismissProgress() override;

    // Brings the progress window, else the message, to the front, when one is open.
    void raise();

    // The message or offer on screen, if any (for tests).
    QMessageBox* message() const { return message_; }
    QProgressDialog* progress() const { return progress_; }

private:
    QMessageBox* showMessage(const QString& text, const QString& detail);
    QProgressDialog* progressWindow(const QString& label);

    QPointer<QMessageBox> message_;
    QPointer<QProgressDialog> progress_;
    std::function<void()> cancel_;
};
