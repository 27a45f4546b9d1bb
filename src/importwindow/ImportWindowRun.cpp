// Running an import: its start, its progress, its end with the eject and the opening of
// the folder, stopping, the close guard and Try Again.
#include "importwindow/ImportWindowController.h"
#include "controls/SheetQueue.h"
#include "import/ImportNaming.h"
#include "importwindow/DoneOutcome.h"
#include "importwindow/DoneScreen.h"
#include "importwindow/ImportWindow.h"
#include "importwindow/ImportingScreen.h"
#include "importwindow/ReadyScreen.h"
#include "platform/FileManager.h"
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {
double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
}  // namespace

// ---- Running an import -----------------------------------------------------------------

void ImportWindowController::startImport() { begin(false); }

void ImportWindowController::begin(bool automatic) {
    if (phase_ != Phase::ready || !plan_ || plan_->newIndices().empty() || !source_) return;
    // A name or destination changed after the last plan: plan again, import nothing.
    if (!planIsCurrent()) {
        replan();
        return;
    }
    if (!automatic) {
        refreshChecks();
        if (!checks_.importEnabled) return;
    }
    ImportRun::Options options;
    if (preview_) {
        options.slowSeconds = preview_->slow;
        options.historyFolder = preview_->historyFolder;
    }
    options.keepAwake = keepAwake;
    const QStringList refused = run_->start(*plan_, camera_, options);
    if (!refused.isEmpty()) {
        // Only a start that skips the checks (the preview's) meets this: say why.
        for (const QString& reason : refused) std::fprintf(stderr, "The import can't start: %s\n", qPrintable(reason));
        auto* alert = new QMessageBox(window_);
        alert->setText(QStringLiteral("The import can’t start"));
        alert->setInformativeText(refused.join(u'\n'));
        sheets_->present(alert);
        refreshChecks();
        return;
    }
    replanTimer_->stop();
    if (!preview_) ImportNaming::remember(*source_, plan_->folderName, nowSeconds());

    importedPlan_ = plan_;
    rows_ = importedPlan_->newIndices();
    rowOf_.clear();
    for (int r = 0; r < int(rows_.size()); ++r) rowOf_[rows_[std::size_t(r)]] = r;
    ledger_.clear();
    bytesDone_ = 0;
    bytesTotal_ = 0;
    for (int i : rows_) bytesTotal_ += importedPlan_->files[std::size_t(i)].size;
    started_ = QDateTime::currentDateTime();
    result_.reset();
    receipts_.clear();
    phase_ = Phase::importing;
    importing_ = new ImportingScreen(*this);
    showView(importing_);
    refreshCounts();
    Q_EMIT phaseChanged(phase_);
}

void ImportWindowController::handle(const ImportEngine::Event& e) {
    if (phase_ != Phase::importing || !importing_) return;
    ImportProgress::update(ledger_, e);
    using E = ImportEngine::Event;
    switch (e.kind) {
    case E::started:
        importing_->reload(e.file);
        importing_->scrollTo(e.file);
        break;
    case E::writing:
    case E::placed: importing_->reload(e.file); break;
    case E::checked:
    case E::done:
    case E::failed:
        importing_->reload(e.file);
        refreshCounts();
        break;
    case E::bytes:
        bytesDone_ = e.bytesDone;
        bytesTotal_ = e.bytesTotal;
        importing_->updateProgress();
        break;
    }
}

void ImportWindowController::refreshCounts() {
    const auto counts = ImportProgress::countsOf(ledger_, *importedPlan_);
    if (importing_) importing_->refreshCounts(counts);
    setTitle(QStringLiteral("Import · %1 of %2").arg(counts.copied).arg(rows_.size()));
}

void ImportWindowController::finished(const ImportEngine::Result& result, const QStringList& receipts) {
    result_ = result;
    receipts_ = receipts;
    phase_ = Phase::done;
    // Nothing is left to stop: the question goes rather than stand over the result.
    sheets_->withdraw(stopQuestion_);
    stopQuestion_ = nullptr;
    allSafe_ = ImportProgress::allSafe(*importedPlan_, result);
    ejectNote_.reset();
    ejecting_ = false;
    const ImportSource& from = importedPlan_->source;
    if (allSafe_ && from.isCard && ready_->ejectTicked() && !preview_) {
        if (onReleaseCard) onReleaseCard(from.root);  // nothing of ours may hold the card
        ejecting_ = true;
        run_->eject(from.root);
    }
    done_ = new DoneScreen(*this);
    showView(done_);
    setTitle(QStringLiteral("Import finished"));
    Q_EMIT phaseChanged(phase_);
    if (allSafe_ && ready_->openTicked() && !preview_) openImported();
    if (afterStop) {
        const auto callback = std::move(afterStop);
        afterStop = nullptr;
        callback();
    }
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        window_->close();
    }
}

void ImportWindowController::ejected(const QString& error) {
    ejecting_ = false;
    ejectNote_ = error.isEmpty()
                     ? QStringLiteral("The card has been ejected, so you can take it out.")
                     : QStringLiteral("Quillmoor couldn’t eject the card because something else is using it. Eject it in the file manager when you’re ready.");
    if (done_) done_->refreshEject();
}

void ImportWindowController::openImported() {
    if (importedPlan_ && !importedPlan_->targets.empty() && onOpenFolder) onOpenFolder(importedPlan_->targets[0].folder);
}

void ImportWindowController::showReceipts() {
    if (!importedPlan_) return;
    const QStringList paths = DoneOutcome::toReveal(*importedPlan_, receipts_);
    if (paths.isEmpty()) return;
    FileManager::reveal(paths);
}

void ImportWindowController::stopImport() {
    if (phase_ != Phase::importing) return;
    run_->stop();
    if (importing_) importing_->markStopping();
}

void ImportWindowController::tryAgain() {
    if (phase_ != Phase::done) return;
    phase_ = Phase::ready;
    showView(ready_);
    setTitle(QStringLiteral("Import"));
    Q_EMIT phaseChanged(phase_);
    rescan();
}

void ImportWindowController::cancel() { window_->close(); }

bool ImportWindowController::windowShouldClose() {
    if (phase_ != Phase::importing) return true;
    askToStop();
    return false;
}

void ImportWindowController::askToStop() {
    if (stopQuestion_) return;
    auto* alert = new QMessageBox(window_);
    stopQuestion_ = alert;
    alert->setText(QStringLiteral("Stop the import?"));
    alert->setInformativeText(QStringLiteral("Quillmoor will finish and check the photo it’s on, then stop. Photos already copied stay safe, and the rest are copied next time."));
    QPushButton* keep = alert->addButton(QStringLiteral("Keep Importing"), QMessageBox::RejectRole);
    QPushButton* stop = alert->addButton(QStringLiteral("Stop Import"), QMessageBox::AcceptRole);
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    connect(alert, &QMessageBox::finished, this, [this, alert, stop] {
        if (stopQuestion_ == alert) stopQuestion_ = nullptr;
        if (alert->clickedButton() != stop || phase_ != Phase::importing) return;
        closeWhenDone_ = true;
        stopImport();
    });
    sheets_->present(alert);
}
