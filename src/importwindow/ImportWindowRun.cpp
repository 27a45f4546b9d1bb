/*
 * Takes the ready screen's plan through one import: begin hands it to the import run and records
 * it in the state, engine events then flow into the state, and finished settles the result, the
 * eject, the phase and the owner's hooks in a fixed order. Stopping is only a request, so the
 * phase stays importing until the run reports its end. Closing the window during an import waits
 * for that same end.
 */
#include "importwindow/ImportWindowRun.h"
#include "controls/SheetQueue.h"
#include "import/ImportNaming.h"
#include "importwindow/DoneOutcome.h"
#include "importwindow/ImportWindowHooks.h"
#include "importwindow/ImportWindowPlanner.h"
#include "importwindow/ImportWindowState.h"
#include "platform/FileManager.h"
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cstdio>

namespace {
double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
using Phase = ImportWindowState::Phase;
}  // namespace

ImportWindowRun::ImportWindowRun(ImportWindowState& state, ImportRun& run, ImportWindowPlanner& planner,
                                 SheetQueue& sheets, QWidget* window, std::optional<ImportPreview> preview,
                                 ImportWindowHooks& hooks, QObject* parent)
    : QObject(parent), state_(state), run_(run), planner_(planner), sheets_(sheets), window_(window),
      preview_(std::move(preview)), hooks_(hooks) {
    connect(&run_, &ImportRun::progressed, this, &ImportWindowRun::handle);
    connect(&run_, &ImportRun::finished, this, &ImportWindowRun::finished);
    connect(&run_, &ImportRun::ejected, this, &ImportWindowRun::ejected);
    connect(&run_, &ImportRun::keepingAwakeChanged, &state_, &ImportWindowState::setKeepingAwake);
}

// ---- Starting ------------------------------------------------------------------------------

void ImportWindowRun::start() { begin(false); }

void ImportWindowRun::startByItself() {
    // The flag is set before begin, so an attempt that ends in a re-plan or a refusal also uses up
    // the one automatic start.
    if (!preview_ || !preview_->start || state_.phase() != Phase::ready || startedByItself_) return;
    startedByItself_ = true;
    begin(true);
}

void ImportWindowRun::begin(bool automatic) {
    const auto& plan = state_.plan();
    const auto& source = state_.source();
    // A plan whose files are all copied already has no new indices, and nothing starts.
    if (state_.phase() != Phase::ready || !plan || plan->newIndices().empty() || !source) return;
    // A name or destination changed after the last plan: plan again, import nothing.
    if (!planner_.planIsCurrent()) {
        planner_.replan();
        return;
    }
    // The checks are worked out afresh here, so the decision rests on the state as it is now
    // rather than on the last outcome stored.
    if (!automatic) {
        planner_.refreshChecks();
        if (!state_.checks().importEnabled) return;
    }
    ImportRun::Options options;
    if (preview_) {
        options.slowSeconds = preview_->slow;
        options.historyFolder = preview_->historyFolder;
    }
    options.keepAwake = hooks_.keepAwake;
    // An empty list means the import has started. With reasons in it, the phase stays ready and
    // the state keeps no trace of an import.
    const QStringList refused = run_.start(*plan, state_.camera(), options);
    if (!refused.isEmpty()) {
        // Only a start that skips the checks (the preview's) meets this: say why.
        for (const QString& reason : refused) std::fprintf(stderr, "The import can't start: %s\n", qPrintable(reason));
        auto* alert = new QMessageBox(window_);
        alert->setText(QStringLiteral("The import can’t start"));
        alert->setInformativeText(refused.join(u'\n'));
        sheets_.present(alert);
        planner_.refreshChecks();
        return;
    }
    // A re-plan still waiting from the last keystroke would otherwise fire during the import and
    // send the run another plan request.
    planner_.holdReplan();
    if (!preview_) ImportNaming::remember(*source, plan->folderName, nowSeconds());
    // The state takes its own copy of the plan and clears the last result before the phase
    // changes, so whatever follows the phase finds the new import's rows.
    state_.beginImport(*plan, QDateTime::currentDateTime());
    state_.setPhase(Phase::importing);
}

// ---- Its progress and its end --------------------------------------------------------------

void ImportWindowRun::handle(const ImportEngine::Event& event) {
    // An event that arrives outside the importing phase must not alter the ledger of an import
    // that has ended.
    if (state_.phase() == Phase::importing) state_.record(event);
}

void ImportWindowRun::finished(const ImportEngine::Result& result, const QStringList& receipts) {
    // This comes first because setResult works out allSafe, which decides on the eject and the
    // opening of the folder below.
    state_.setResult(result, receipts);
    state_.setEject(false, std::nullopt);
    const bool safe = state_.allSafe();
    // Taken from the imported plan, not from source(), so that the card ejected is the one that
    // was copied.
    const ImportSource& from = state_.importedPlan()->source;
    if (safe && from.isCard && state_.eject() && !preview_) {
        if (hooks_.onReleaseCard) hooks_.onReleaseCard(from.root);  // nothing of ours may hold the card
        // Set before the request, so that the answer in ejected has the last word; the other way
        // round, a quick answer could be overwritten by "ejecting".
        state_.setEject(true, std::nullopt);
        run_.eject(from.root);
    }
    // The result and the eject state are in place by now, so a screen shown on this change has
    // both to show.
    state_.setPhase(Phase::done);
    // Nothing is left to stop: the question goes rather than stand over the result.
    sheets_.withdraw(stopQuestion_);
    stopQuestion_ = nullptr;
    if (safe && state_.openAfter() && !preview_) openImported();
    if (hooks_.afterStop) {
        // Moved out and cleared before the call, so the callback runs once and may set a new
        // afterStop that is not wiped afterwards.
        const auto callback = std::move(hooks_.afterStop);
        hooks_.afterStop = nullptr;
        callback();
    }
    // The phase is done by now, so mayClose lets the window go.
    if (closeWhenDone_) {
        closeWhenDone_ = false;
        window_->close();
    }
}

void ImportWindowRun::ejected(const QString& error) {
    // An empty error means that the eject succeeded.
    state_.setEject(false, error.isEmpty()
                               ? QStringLiteral("The card has been ejected, so you can take it out.")
                               : QStringLiteral("Quillmoor couldn’t eject the card because something else is using it. Eject it in the file manager when you’re ready."));
}

void ImportWindowRun::openImported() {
    // Targets follow the order of bases(), which planIsCurrent confirmed before the start, so the
    // first one is the main copy.
    const auto& plan = state_.importedPlan();
    if (plan && !plan->targets.empty() && hooks_.onOpenFolder) hooks_.onOpenFolder(plan->targets[0].folder);
}

void ImportWindowRun::showReceipts() {
    if (!state_.importedPlan()) return;
    const QStringList paths = DoneOutcome::toReveal(*state_.importedPlan(), state_.receipts());
    if (paths.isEmpty()) return;
    FileManager::reveal(paths);
}

void ImportWindowRun::tryAgain() {
    if (state_.phase() != Phase::done) return;
    state_.setPhase(Phase::ready);
    // The plan in the state dates from before the import and still lists the files just copied as
    // new, so the source is read again.
    planner_.rescan();
}

// ---- Stopping ------------------------------------------------------------------------------

void ImportWindowRun::stop() {
    if (state_.phase() != Phase::importing) return;
    run_.stop();
    state_.setStopping(true);
}

bool ImportWindowRun::mayClose() {
    if (state_.phase() != Phase::importing) return true;
    askToStop();
    return false;
}

void ImportWindowRun::askToStop() {
    // Repeated attempts to close the window raise one question only. The pointer clears itself if
    // the box is destroyed.
    if (stopQuestion_) return;
    auto* alert = new QMessageBox(window_);
    stopQuestion_ = alert;
    alert->setText(QStringLiteral("Stop the import?"));
    alert->setInformativeText(QStringLiteral("Quillmoor will finish and check the photo it’s on, then stop. Photos already copied stay safe, and the rest are copied next time."));
    QPushButton* keep = alert->addButton(QStringLiteral("Keep Importing"), QMessageBox::RejectRole);
    QPushButton* stopButton = alert->addButton(QStringLiteral("Stop Import"), QMessageBox::AcceptRole);
    // Return and Escape both keep the import going; stopping takes a deliberate click.
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    connect(alert, &QMessageBox::finished, this, [this, alert, stopButton] {
        if (stopQuestion_ == alert) stopQuestion_ = nullptr;
        // The import may have ended while the question stood; a stop chosen then neither stops
        // anything nor closes the window.
        if (alert->clickedButton() != stopButton || state_.phase() != Phase::importing) return;
        // Set before the stop is asked, so that finished sees it however soon the end comes.
        closeWhenDone_ = true;
        stop();
    });
    sheets_.present(alert);
}
