// The quit guard's question, and its use while browsers copy or move photos: quitting waits
// for the user's answer, and then for the file in hand, so no copy is ever cut short.
#include "app/AppDelegate.h"
#include "fileops/TransferJob.h"
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <memory>

// Only builds the box; the caller shows it and owns it, as it has no parent: askToStopAndQuit lets
// it delete itself on closing, mayEndSession holds it in a unique_ptr. `stop` receives the button
// that callers compare with clickedButton() to read the answer.
QMessageBox* AppDelegate::stopQuestion(const QString& text, const QString& informative, const QString& keepTitle,
                                      QPushButton** stop) {
    auto* alert = new QMessageBox;
    alert->setText(text);
    alert->setInformativeText(informative);
    QPushButton* keep = alert->addButton(keepTitle, QMessageBox::RejectRole);
    *stop = alert->addButton(QStringLiteral("Stop and Quit"), QMessageBox::AcceptRole);
    // Return and Escape both answer "keep", so ending the work takes a deliberate choice.
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    alert->setWindowModality(Qt::ApplicationModal);
    return alert;
}

void AppDelegate::askToStopAndQuit(const QString& text, const QString& informative, const QString& keepTitle,
                                   std::function<void()> stopThenQuit) {
    // A further quit while the question is up is dropped, so two boxes never stack.
    if (askingToQuit_) return;
    askingToQuit_ = true;
    QPushButton* stop = nullptr;
    QMessageBox* alert = stopQuestion(text, informative, keepTitle, &stop);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, this, [this, alert, stop, stopThenQuit = std::move(stopThenQuit)] {
        // Cleared before the answer is acted on, so a later quit can ask again whichever button
        // was pressed.
        askingToQuit_ = false;
        if (alert->clickedButton() == stop) stopThenQuit();
    });
    // open() returns at once, so the caller refuses this quit and `stopThenQuit` starts a new one
    // later.
    alert->open();
}

bool AppDelegate::mayQuitDuringTransfers() {
    if (TransferJob::running().isEmpty()) return true;
    const QList<TransferJob*> jobs = TransferJob::running();
    // One move among several copies is enough for the "moved" wording.
    const bool moving = std::any_of(jobs.begin(), jobs.end(), [](TransferJob* j) { return j->request().move; });
    askToStopAndQuit(
        moving ? QStringLiteral("Photos are being moved") : QStringLiteral("Photos are being copied"),
        QStringLiteral("Quillmoor will finish the file it’s on, then quit. Files already done stay safe, and the "
                       "rest stay where they are."),
        moving ? QStringLiteral("Keep Moving") : QStringLiteral("Keep Copying"), [this] { stopTransfersThenQuit(); });
    return false;
}

void AppDelegate::stopTransfersThenQuit() {
    const QList<TransferJob*> still = TransferJob::running();
    // Every job may have ended while the question was open: then quit at once.
    if (still.isEmpty()) return quit();
    QPointer<AppDelegate> self(this);
    // Each job is connected twice, so two jobs make four connections, and the shared flag lets
    // just one of them quit. The first job to end finds the other still running and returns.
    auto quitWhenAllEnded = [self, once = std::make_shared<bool>(false)] {
        if (!self || *once || !TransferJob::running().isEmpty()) return;
        *once = true;
        self->quit();
    };
    for (TransferJob* job : still) {
        connect(job, &TransferJob::finished, this, quitWhenAllEnded);
        connect(job, &QObject::destroyed, this, quitWhenAllEnded);  // its browser closed meanwhile
        // Stopped only after both connections are made, so an end during stop() is noticed too.
        job->stop();
    }
}
