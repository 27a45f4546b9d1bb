#pragma once
#include "platform/update/UpdateItem.h"
#include <QString>
#include <QtGlobal>
#include <functional>

// What the updater reports of a cycle, stage by stage. Every call arrives on the main
// thread; each method has an empty default, so a delegate answers only what it needs.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // A newer build was found in the feed.
    virtual void didFindValidUpdate(const UpdateItem&) {}
    // The feed holds nothing newer than the running program.
    virtual void didNotFindUpdate() {}
    // The download arrived and passed its length, SHA-256 and signature checks.
    virtual void didDownloadUpdate(const UpdateItem&) {}
    virtual void failedToDownloadUpdate(const UpdateItem&, const QString& error) {}
    // The cycle stopped: the feed could not be read, or the download failed its checks, or
    // the installation failed. Nothing was installed.
    virtual void didAbortWithError(const QString& error) {}
    // The installed program is about to be replaced.
    virtual void willInstallUpdate(const UpdateItem&) {}
    // A downloaded update waits to be installed when the application quits. A delegate that
    // answers true has taken the installation over; it may run `installNow`, which installs
    // at once and then ends the process with status 0, without starting it again.
    virtual bool willInstallUpdateOnQuit(const UpdateItem&, const std::function<void()>& installNow) {
        return false;
    }
};

// The updater's windows, given by the application; the updater itself has none. Called on
// the main thread; each answer is given through the callback, whenever the user decides.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    // Offers a newer build; `reply(true)` downloads, installs and restarts, false leaves it.
    virtual void showUpdateFound(const UpdateItem& item, const QString& currentVersion,
                                 std::function<void(bool install)> reply) = 0;
    // The answer to a check the user asked for when nothing is newer.
    virtual void showUpToDate(const QString& currentVersion) = 0;
    // Why this copy cannot update itself (a package-managed install), when the user asks.
    virtual void showCannotUpdate(const QString& reason) = 0;
    // A check the user asked for, or an update the user chose to install, failed.
    virtual void showUpdateError(const QString& error) = 0;
    // Download progress of an update the user chose to install; `cancel` stops it.
    virtual void showDownloadProgress(const UpdateItem& item, qint64 received,
                                      std::function<void()> cancel) = 0;
    virtual void showInstalling(const UpdateItem& item) = 0;
    // Closes the progress window, if one is open.
    virtual void dismissProgress() = 0;
};
