/*
 * Holds back a request to quit while an import or file transfers run, asks whether to stop them,
 * and quits once they have ended. The event filter catches QEvent::Quit and returns with the
 * question still open; the answer then stops the work and calls quit, which by default sends a new
 * request through the same filter. The end of a session must be answered before the handler
 * returns, so mayEndSession() runs its question and its wait for the import in nested event loops.
 */
#include "app/QuitGuard.h"
#include "app/ImportWindows.h"
#include "fileops/TransferJob.h"
#include "importwindow/ImportWindowController.h"
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>
#include <algorithm>
#include <memory>

namespace {
QString importRunning() { return QStringLiteral("An import is running"); }
QString importStopDetail() {
    return QStringLiteral("Quillmoor will finish and check the photo it’s on, then quit. Photos already copied stay "
                          "safe, and the rest are copied next time.");
}
}  // namespace

QuitGuard::QuitGuard(ImportWindows& imports) : imports_(imports) {
    quit = [] { QCoreApplication::quit(); };
    qApp->installEventFilter(this);  // the guard sees every request to quit
    // Logging out asks the same question; the session manager waits for the answer.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &QuitGuard::commitData, Qt::DirectConnection);
}

bool QuitGuard::eventFilter(QObject* watched, QEvent* event) {
    // The last test can open a question, so it must come after the two that single out the
    // application's own Quit event.
    if (watched == qApp && event->type() == QEvent::Quit && !applicationShouldTerminate()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// An import is asked about first. When it has stopped, the new quit request comes here again, and
// transfers still running get their own question.
bool QuitGuard::applicationShouldTerminate() {
    if (!imports_.importing()) return mayQuitDuringTransfers();
    askToStopAndQuit(importRunning(), importStopDetail(), QStringLiteral("Keep Importing"),
                     [this] { stopImportThenQuit(); });
    return false;
}

void QuitGuard::stopAndQuit() {
    if (imports_.importing()) return stopImportThenQuit();
    stopTransfersThenQuit();
}

void QuitGuard::stopImportThenQuit() {
    // The import may have ended while the question was open: then quit at once.
    if (!imports_.importing()) return quit();
    QPointer<QuitGuard> self(this);
    // Set before stopImport(), so that a stop that completes within the call still leads to the
    // quit.
    imports_.window()->afterStop = [self] {
        if (self) self->quit();
    };
    imports_.window()->stopImport();
}

bool QuitGuard::mayEndSession(bool canAsk) {
    if (!imports_.importing()) return true;
    if (canAsk) {
        QPushButton* stop = nullptr;
        // Asked while the session ends, where it must be answered before returning.
        std::unique_ptr<QMessageBox> alert(
            stopQuestion(importRunning(), importStopDetail(), QStringLiteral("Keep Importing"), &stop));
        alert->exec();
        if (alert->clickedButton() != stop) return false;
    }
    // The import may have ended while the question was open: nothing to wait for then.
    QPointer<ImportWindowController> window = imports_.window();
    if (!imports_.importing()) return true;
    QEventLoop wait;
    // Both connections are made before the stop is asked for. If the import ends inside
    // stopImport(), the phase test skips exec(), which would otherwise wait for a signal that has
    // already come.
    connect(window, &ImportWindowController::phaseChanged, &wait, [&wait](ImportWindowController::Phase p) {
        if (p != ImportWindowController::Phase::importing) wait.quit();
    });
    connect(window, &QObject::destroyed, &wait, &QEventLoop::quit);
    window->stopImport();
    if (window && window->phase() == ImportWindowController::Phase::importing) wait.exec();
    return true;
}

void QuitGuard::commitData(QSessionManager& manager) {
    // Interaction is asked for only when there is something to ask.
    const bool canAsk = imports_.importing() && manager.allowsInteraction();
    const bool mayEnd = mayEndSession(canAsk);
    // Gives the permission to interact back to the session manager, so that other programs can ask
    // their questions.
    if (canAsk) manager.release();
    if (!mayEnd) manager.cancel();
}

bool QuitGuard::mayQuitDuringTransfers() {
    if (TransferJob::running().isEmpty()) return true;
    const QList<TransferJob*> jobs = TransferJob::running();
    // One move among the jobs decides the wording: two copies and one move read "Photos are being
    // moved".
    const bool moving = std::any_of(jobs.begin(), jobs.end(), [](TransferJob* j) { return j->request().move; });
    askToStopAndQuit(
        moving ? QStringLiteral("Photos are being moved") : QStringLiteral("Photos are being copied"),
        QStringLiteral("Quillmoor will finish the file it’s on, then quit. Files already done stay safe, and the "
                       "rest stay where they are."),
        moving ? QStringLiteral("Keep Moving") : QStringLiteral("Keep Copying"), [this] { stopTransfersThenQuit(); });
    return false;
}

void QuitGuard::stopTransfersThenQuit() {
    const QList<TransferJob*> still = TransferJob::running();
    // Every job may have ended while the question was open: then quit at once.
    if (still.isEmpty()) return quit();
    QPointer<QuitGuard> self(this);
    // connect() copies this lambda for each signal, so the flag is shared through a pointer. Two
    // jobs can bring four calls: those made while a job still runs do nothing, and the first to
    // find none running quits.
    auto quitWhenAllEnded = [self, once = std::make_shared<bool>(false)] {
        if (!self || *once || !TransferJob::running().isEmpty()) return;
        *once = true;
        self->quit();
    };
    for (TransferJob* job : still) {
        // Connected before stop(), in case the job ends within that call.
        connect(job, &TransferJob::finished, this, quitWhenAllEnded);
        connect(job, &QObject::destroyed, this, quitWhenAllEnded);  // its browser closed meanwhile
        job->stop(TransferJob::StopReason::quitting);
    }
}

void QuitGuard::askToStopAndQuit(const QString& text, const QString& informative, const QString& keepTitle,
                                 std::function<void()> stopThenQuit) {
    // A further request while the question is open adds no second box, but it is still held back,
    // because the callers return false either way.
    if (askingToQuit_) return;
    askingToQuit_ = true;
    QPushButton* stop = nullptr;
    QMessageBox* alert = stopQuestion(text, informative, keepTitle, &stop);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, this, [this, alert, stop, stopThenQuit = std::move(stopThenQuit)] {
        // Cleared before stopThenQuit(), which may quit at once and bring up a question about
        // other work; a flag still set would swallow it.
        askingToQuit_ = false;
        if (alert->clickedButton() == stop) stopThenQuit();
    });
    alert->open();
}

QMessageBox* QuitGuard::stopQuestion(const QString& text, const QString& informative, const QString& keepTitle,
                                     QPushButton** stop) {
    // The box has no parent, so the caller sees to its deletion: mayEndSession() holds it in a
    // unique_ptr, askToStopAndQuit() has it delete itself on closing.
    auto* alert = new QMessageBox;
    alert->setText(text);
    alert->setInformativeText(informative);
    QPushButton* keep = alert->addButton(keepTitle, QMessageBox::RejectRole);
    *stop = alert->addButton(QStringLiteral("Stop and Quit"), QMessageBox::AcceptRole);
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    alert->setWindowModality(Qt::ApplicationModal);
    return alert;
}
