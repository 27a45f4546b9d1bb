#pragma once
#include "platform/update/UpdaterDelegate.h"
#include <QString>
#include <memory>

class Updater;

// "--update-test": one cycle of the software updater from start to end, with no window,
// each stage written to standard error as one line beginning "update-test: ". Runs on the
// main thread inside the started application, which it ends with status 1 (the updater
// could not start), 2 (no update), 3 (the download failed), 4 (the cycle stopped with an
// error), 5 (nothing ended the run within 90 seconds) or 128 + the signal's number (a
// signal stopped it: stoppedBySignal). A found update is installed, and the installation
// ends the process.
class UpdateTest : public UpdaterDelegate {
public:
    static UpdateTest& shared();
    // Called once, when launching has finished.
    void start();
    // A signal (SIGTERM, SIGINT, SIGHUP) stopped the run before it was done: says so, and
    // returns the status the program ends with.
    int stoppedBySignal(int signal);

    // Made by start() and kept for the life of the process.
    std::unique_ptr<Updater> controller;

    void didFindValidUpdate(const UpdateItem& item) override;
    void didNotFindUpdate() override;
    void didDownloadUpdate(const UpdateItem& item) override;
    void failedToDownloadUpdate(const UpdateItem& item, const QString& error) override;
    void didAbortWithError(const QString& error) override;
    void willInstallUpdate(const UpdateItem& item) override;
    bool willInstallUpdateOnQuit(const UpdateItem& item, const std::function<void()>& installNow) override;

private:
    UpdateTest() = default;
    void timedOut();
};
