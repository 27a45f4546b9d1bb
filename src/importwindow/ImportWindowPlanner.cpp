/*
 * Turns the choices held in the state into scan and plan requests on the import run, and each
 * answer into a plan, a folder name where none was typed, and fresh checks. Requests read the
 * source, name and destinations from the state when they are made, so a change must be stored
 * there before a re-plan is asked for. A re-plan reuses the stored scan and so spares the source
 * another reading.
 */
#include "importwindow/ImportWindowPlanner.h"
#include "import/ImportSafety.h"
#include "importwindow/ImportWindowState.h"
#include <QTimer>

namespace {
constexpr int replanPause = 350;  // milliseconds after the last keystroke
}  // namespace

ImportWindowPlanner::ImportWindowPlanner(ImportWindowState& state, ImportRun& run, QObject* parent)
    : QObject(parent), state_(state), run_(run), replanTimer_(new QTimer(this)) {
    // Starting a running timer restarts it, so keystrokes at 0, 200 and 400 ms give one re-plan,
    // at 750 ms.
    replanTimer_->setSingleShot(true);
    replanTimer_->setInterval(replanPause);
    connect(replanTimer_, &QTimer::timeout, this, &ImportWindowPlanner::replan);
    connect(&run_, &ImportRun::planned, this, &ImportWindowPlanner::apply);
}

void ImportWindowPlanner::rescan() {
    // A plan of an earlier scan no longer says what is on the source.
    state_.startScan();
    if (!state_.source()) {
        run_.supersede();
        refreshChecks();
        return;
    }
    refreshChecks();
    run_.scan(*state_.source(), ImportSafety::trimmedName(state_.folderText()), state_.bases());
}

void ImportWindowPlanner::replan() {
    replanTimer_->stop();
    if (!state_.source() || !state_.scan()) {
        rescan();
        return;
    }
    const QString name = ImportSafety::trimmedName(state_.folderText());
    const QStringList destinations = state_.bases();
    if (!name.isEmpty() && !destinations.isEmpty()) {
        run_.plan(*state_.source(), *state_.scan(), state_.camera(), name, destinations);
    } else {
        // An answer still on its way would bring a plan back and, through apply, refill a name the
        // user had just cleared.
        run_.supersede();
        state_.dropPlan();
    }
    refreshChecks();
}

void ImportWindowPlanner::replanSoon() { replanTimer_->start(); }

void ImportWindowPlanner::holdReplan() { replanTimer_->stop(); }

void ImportWindowPlanner::apply(const ImportRun::Planned& planned) {
    state_.setPlanned(planned);
    if (ImportSafety::trimmedName(state_.folderText()).isEmpty()) state_.setFolderText(planned.plan.folderName);
    refreshChecks();
    Q_EMIT planApplied();
}

void ImportWindowPlanner::refreshChecks() {
    ReadyChecks::Inputs in;
    in.source = state_.source();
    in.main = state_.main();
    in.backup = state_.backup();
    in.folderText = state_.folderText();
    in.plan = state_.plan() ? &*state_.plan() : nullptr;
    in.spaceProblems = state_.spaceProblems();
    in.hasScan = state_.scan().has_value();
    state_.setChecks(ReadyChecks::evaluate(in));
}

bool ImportWindowPlanner::planIsCurrent() const {
    const auto& plan = state_.plan();
    const auto& source = state_.source();
    if (!plan || !source || !(plan->source == *source)) return false;
    if (plan->folderName != ImportSafety::trimmedName(state_.folderText())) return false;
    // The order counts: a plan for A then B is not current once B is the main copy and A the
    // backup.
    QStringList planned;
    for (const ImportTarget& t : plan->targets) planned << t.base;
    return planned == state_.bases();
}
