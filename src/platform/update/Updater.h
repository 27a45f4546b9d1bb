#pragma once
#include "platform/update/InstallLocation.h"
#include "platform/update/UpdateItem.h"
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class SettingsStore;
class UpdaterDelegate;
class UpdateUserDriver;

// The software updater of a self-contained install. One cycle: read the feed (the setting
// "updateFeedURL", over https), pick the newest build newer than the running one, download
// it to a temporary file, check its length, SHA-256 and Ed25519 signature (against the
// setting "updatePublicKey", over the build's key), and only then replace the installed
// program in one step. Each stage is reported to the delegate; with a user interface, a
// newer build is offered to the user before anything is downloaded.
//
// Lives on the main thread, and every report arrives there from the event loop. Failures are
// reported (`failedToDownloadUpdate`, `didAbortWithError`), never thrown, and leave the
// installed program as it was. One cycle runs at a time; a check asked for meanwhile is
// dropped.
class Updater : public QObject {
    Q_OBJECT
public:
    // What the updater works against: `forThisProgram()` is the running program with the
    // user's settings; tests name a program file, settings and download folder of their own.
    struct Setup {
        QString displayVersion;
        QString buildVersion;
        InstallLocation install;
        SettingsStore* settings = nullptr;
        QString downloadFolder;
        // How long a whole exchange may take, however slowly its bytes come: reading the
        // feed, and a download (when none is given: two minutes, and a second for every
        // 64 KiB of its length).
        std::chrono::milliseconds feedDeadline = std::chrono::minutes(2);
        std::chrono::milliseconds downloadDeadline{};
        static Setup forThisProgram();
    };

    // Made unstarted. `delegate` and `ui` may be null; both must outlive the updater.
    Updater(UpdaterDelegate* delegate, UpdateUserDriver* ui, Setup setup = Setup::forThisProgram());
    ~Updater() override;

    // Automatic checks (on unless turned off): after start, a check a few seconds later and
    // then once a day, counted from the last check of any run ("lastUpdateCheck").
    void setAutomaticallyChecksForUpdates(bool on);
    // Automatic downloads (off unless turned on): a newer build is downloaded without asking,
    // then waits to be installed when the application quits.
    void setAutomaticallyDownloadsUpdates(bool on) { automaticDownloads_ = on; }

    // Fails with a sentence for an install that cannot update itself (package-managed or
    // read-only) or a key that is not an Ed25519 public key. A missing feed is no reason to
    // fail: the check reports it.
    bool start(QString* error = nullptr);
    bool started() const { return started_; }
    // The feed address from the settings; none when the feed is turned off or unusable.
    std::optional<QUrl> feedURL() const;

    // A check that reports to the delegate, and offers a newer build to the user when there
    // is a user interface; failures are not shown.
    void checkForUpdatesInBackground();
    // "Check for Updates…": the same, with every outcome shown to the user, including why
    // this copy cannot update itself.
    void checkForUpdates();
    // Stops the cycle under way without a report (the user cancelled a download).
    void cancel();

    bool busy() const { return session_ != nullptr; }
    // The installed program is being replaced, or has been.
    bool installationStarted() const { return installationStarted_; }

private:
    struct Session;
    void scheduleNextCheck();
    void beginCheck(bool userInitiated);
    void feedArrived(const QByteArray& body, const QUrl& feed, const QString& error);
    void found(const UpdateItem& item);
    void download();
    void downloadArrived(qint64 received, const QByteArray& sha256, const QString& error);
    void readyToInstall();
    QString verify(qint64 received, const QByteArray& sha256) const;
    void install(bool relaunch);
    QString replaceProgram();
    void installAtQuit();
    void notFound();
    void failDownload(const QString& error);
    void abort(const QString& error);
    void endSession();
    QByteArray publicKey() const;
    // Runs `work` from the event loop if the session it was made for is still the current one.
    void later(std::function<void()> work);

    UpdaterDelegate* delegate_;
    UpdateUserDriver* ui_;
    Setup setup_;
    QNetworkAccessManager* network_;
    QTimer scheduled_;
    bool automaticChecks_ = true;
    bool automaticDownloads_ = false;
    bool started_ = false;
    QString startError_;
    bool installationStarted_ = false;
    std::unique_ptr<Session> session_;
    quint64 sessions_ = 0;
};
