/*
 * Runs one update cycle and tells its story on standard error. start() creates the updater with
 * this object as its delegate and asks for a background check; from then on the updater calls the
 * delegate methods as the cycle advances. Those that mean the run is over write their line and set
 * the exit status through end(), and a timer covers a cycle that never gets that far.
 */
#include "selftest/UpdateTest.h"
#include "platform/ErrorLine.h"
#include "platform/TerminationSignals.h"
#include "platform/update/Updater.h"
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

namespace {
constexpr int timeLimitMs = 90'000;

void say(const QString& text) { writeErrorLine("update-test: " + text.toUtf8() + '\n'); }

// This only asks the event loop to return, so the caller goes on running and has to return by
// itself. It has no effect before the event loop runs.
void end(int status) { QCoreApplication::exit(status); }
}  // namespace

UpdateTest& UpdateTest::shared() {
    // Never destroyed: the updater lives as long as the process.
    static UpdateTest* test = new UpdateTest;
    return *test;
}

void UpdateTest::start() {
    // Only the test's own lines reach standard error.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    controller = std::make_unique<Updater>(this, nullptr);
    // Both switches are set before the updater starts, so its first check already runs under them.
    controller->setAutomaticallyChecksForUpdates(true);
    controller->setAutomaticallyDownloadsUpdates(true);
    QString error;
    if (!controller->start(&error)) {
        say(QStringLiteral("couldn't start the updater: ") + error);
        end(1);
        return;
    }
    const std::optional<QUrl> feed = controller->feedURL();
    // The fully encoded form percent-encodes spaces and non-ASCII characters in the address.
    say(QStringLiteral("checking ") + (feed ? feed->toString(QUrl::FullyEncoded) : QStringLiteral("no feed")));
    controller->checkForUpdatesInBackground();
    // With qApp as context the call is dropped if the application object goes first; capturing
    // this is sound because shared() never destroys the object.
    QTimer::singleShot(timeLimitMs, qApp, [this] { timedOut(); });
}

// Unlike the delegate methods this doesn't call end(): the status goes back to the caller, which
// does the ending.
int UpdateTest::stoppedBySignal(int signal) {
    say(QStringLiteral("stopped by ") + TerminationSignals::name(signal));
    return TerminationSignals::stoppedStatus(signal);
}

void UpdateTest::timedOut() {
    // The installation replaces the program in one step and then ends the process itself;
    // once it has begun, the time limit leaves the ending to it.
    if (controller && controller->installationStarted()) return;
    say(QStringLiteral("timed out"));
    end(5);
}

void UpdateTest::didFindValidUpdate(const UpdateItem& item) {
    say(QStringLiteral("found %1 (build %2)").arg(item.displayVersion, item.buildVersion));
}

void UpdateTest::didNotFindUpdate() {
    say(QStringLiteral("no update found"));
    end(2);
}

void UpdateTest::didDownloadUpdate(const UpdateItem&) { say(QStringLiteral("downloaded")); }

void UpdateTest::failedToDownloadUpdate(const UpdateItem&, const QString& error) {
    say(QStringLiteral("download failed: ") + error);
    end(3);
}

void UpdateTest::didAbortWithError(const QString& error) {
    say(QStringLiteral("stopped: ") + error);
    end(4);
}

void UpdateTest::willInstallUpdate(const UpdateItem&) { say(QStringLiteral("installing")); }

bool UpdateTest::willInstallUpdateOnQuit(const UpdateItem&, const std::function<void()>& installNow) {
    say(QStringLiteral("ready, installing now"));
    // The line above has to be written first, since the installation ends the process.
    installNow();
    return true;
}
