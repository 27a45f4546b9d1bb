// The quit guard while browsers copy or move photos: quitting waits for the user's answer,
// and then for the file in hand, so no copy is ever cut short.
#include "app/AppDelegate.h"
#include "fileops/TransferJob.h"
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <memory>

bool AppDelegate::mayQuitDuringTransfers() {
    const QList<TransferJob*> jobs = TransferJob::running();
    if (jobs.isEmpty()) return true;
    if (askingToQuit_) return false;
    askingToQuit_ = true;
    const bool moving = std::any_of(jobs.begin(), jobs.end(), [](TransferJob* j) { return j->request().move; });
    auto* alert = new QMessageBox;
    alert->setText(moving ? QStringLiteral("Photos are being moved") : QStringLiteral("Photos are being copied"));
    alert->setInformativeText(QStringLiteral(
        "Quillmoor will finish the file it’s on, then quit. Files already done stay safe, and the rest stay where they are."));
    QPushButton* keep = alert->addButton(moving ? QStringLiteral("Keep Moving") : QStringLiteral("Keep Copying"),
                                         QMessageBox::RejectRole);
    QPushButton* stop = alert->addButton(QStringLiteral("Stop and Quit"), QMessageBox::AcceptRole);
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, this, [this, alert, stop] {
        askingToQuit_ = false;
        if (alert->clickedButton() != stop) return;
        const QList<TransferJob*> still = TransferJob::running();
        // Every job may have ended while the question was open: then quit at once.
        if (still.isEmpty()) return quit();
        QPointer<AppDelegate> self(this);
        auto quitWhenAllEnded = [self, once = std::make_shared<bool>(false)] {
            if (!self || *once || !TransferJob::running().isEmpty()) return;
            *once = true;
            self->quit();
        };
        for (TransferJob* job : still) {
            connect(job, &TransferJob::finished, this, quitWhenAllEnded);
            connect(job, &QObject::destroyed, this, quitWhenAllEnded);  // its browser closed meanwhile
            job->stop();
        }
    });
    alert->open();
    return false;
}
