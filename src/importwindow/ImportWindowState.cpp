/*
 * Stores what the window shows in two separate groups: the choices, scan, plan and checks of the
 * ready screen, and the record of one import. beginImport joins them by copying the plan, after
 * which re-planning cannot disturb the import's rows or result. During the import, engine events
 * pass through record into the ledger, and the counts are derived from that. Values are stored
 * before their signal goes out, so a listener can read the new state at once.
 */
#include "importwindow/ImportWindowState.h"
#include <algorithm>

ImportWindowState::ImportWindowState(QObject* parent) : QObject(parent) {}

void ImportWindowState::setPhase(Phase phase) {
    if (phase == phase_) return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

QString ImportWindowState::title() const {
    switch (phase_) {
    case Phase::ready: break;
    // The total counts the files this import copies, not everything found on the source.
    case Phase::importing: return QStringLiteral("Import · %1 of %2").arg(counts_.copied).arg(rows_.size());
    case Phase::done: return QStringLiteral("Import finished");
    }
    return QStringLiteral("Import");
}

// ---- The ready screen ------------------------------------------------------------------

void ImportWindowState::setSource(std::optional<ImportSource> source) {
    // Noted before the resets, because afterwards nothing would tell whether there was anything to
    // forget. Setting the same source again therefore announces changed contents but no changed
    // source.
    const bool read = scan_ || plan_ || camera_;
    scan_.reset();
    plan_.reset();
    camera_.reset();
    if (source != source_) {
        source_ = std::move(source);
        Q_EMIT sourceChanged();
    }
    if (read) Q_EMIT contentsChanged();
}

void ImportWindowState::setSourceTitle(const QString& title) {
    if (title == sourceTitle_) return;
    sourceTitle_ = title;
    Q_EMIT sourceChanged();
}

void ImportWindowState::setMain(std::optional<QString> main) {
    if (main == main_) return;
    main_ = std::move(main);
    Q_EMIT destinationsChanged();
}

void ImportWindowState::setBackup(std::optional<QString> backup) {
    if (backup == backup_) return;
    backup_ = std::move(backup);
    Q_EMIT destinationsChanged();
}

QStringList ImportWindowState::bases() const {
    // A backup without a main copy gives an empty list, which the planner treats as no destination
    // at all.
    if (!main_) return {};
    QStringList out{*main_};
    if (backup_) out << *backup_;
    return out;
}

void ImportWindowState::setFolderText(const QString& text) {
    if (text == folderText_) return;
    folderText_ = text;
    Q_EMIT folderTextChanged();
}

void ImportWindowState::setOptions(bool eject, bool openAfter) {
    if (eject == eject_ && openAfter == openAfter_) return;
    eject_ = eject;
    openAfter_ = openAfter;
    Q_EMIT optionsChanged();
}

void ImportWindowState::startScan() {
    const bool scanning = source_.has_value();
    if (!plan_ && spaceProblems_.isEmpty() && scanning == scanning_) return;
    plan_.reset();
    spaceProblems_.clear();
    scanning_ = scanning;
    Q_EMIT contentsChanged();
}

void ImportWindowState::setPlanned(const ImportRun::Planned& planned) {
    // Scan, camera, plan and space problems are replaced together before the one signal, so no
    // listener sees a plan beside another scan's data.
    scan_ = planned.scan;
    camera_ = planned.camera;
    plan_ = planned.plan;
    spaceProblems_ = planned.spaceProblems;
    scanning_ = false;
    Q_EMIT contentsChanged();
}

void ImportWindowState::dropPlan() {
    // The scan and camera stay, so that a later name or destination can be planned without reading
    // the source again.
    if (!plan_ && spaceProblems_.isEmpty()) return;
    plan_.reset();
    spaceProblems_.clear();
    Q_EMIT contentsChanged();
}

void ImportWindowState::setChecks(ReadyChecks::Outcome checks) {
    if (checks == checks_) return;
    checks_ = std::move(checks);
    Q_EMIT checksChanged();
}

// ---- The import in hand or last run ------------------------------------------------------

int ImportWindowState::rowOf(int file) const {
    // The binary search relies on the rows being ascending. With rows 2, 5, 9, file 5 gives row 1,
    // while file 6 lands on 9, does not match and gives -1.
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), file);
    return at == rows_.end() || *at != file ? -1 : int(at - rows_.begin());
}

void ImportWindowState::beginImport(const ImportPlan& plan, const QDateTime& started) {
    importedPlan_ = plan;
    rows_ = plan.newIndices();
    started_ = started;
    ledger_.clear();
    counts_ = {};
    currentFile_.reset();
    bytesDone_ = 0;
    bytesTotal_ = 0;
    // Summed here so that the fraction starts from a real total before the first bytes event;
    // later events bring their own total.
    for (int i : rows_) bytesTotal_ += plan.files[std::size_t(i)].size;
    stopping_ = false;
    result_.reset();
    receipts_.clear();
    allSafe_ = false;
    ejecting_ = false;
    ejectNote_.reset();
    Q_EMIT importBegun();
}

double ImportWindowState::fraction() const {
    // No bytes to copy counts as complete, which also avoids dividing by zero; 250 of 1000 bytes
    // gives 0.25.
    return bytesTotal_ < 1 ? 1.0 : double(bytesDone_) / double(bytesTotal_);
}

void ImportWindowState::record(const ImportEngine::Event& e) {
    // A bytes event carries running totals and leaves the ledger and the current file alone.
    if (e.kind == ImportEngine::Event::bytes) return setBytes(e.bytesDone, e.bytesTotal);
    // A copy of the entry, since the update below may change the original in place and leave
    // nothing to compare with.
    const auto it = ledger_.find(e.file);
    const std::optional<ImportProgress::LedgerState> before =
        it == ledger_.end() ? std::nullopt : std::optional<ImportProgress::LedgerState>(it->second);
    ImportProgress::update(ledger_, e);
    const auto after = ledger_.find(e.file);
    if (after != ledger_.end() && (!before || !(*before == after->second))) {
        Q_EMIT fileChanged(e.file);
        if (importedPlan_) {
            // Counted anew from the whole ledger rather than adjusted by one, so a file that
            // changes state twice is not counted twice.
            const ImportProgress::Counts counts = ImportProgress::countsOf(ledger_, *importedPlan_);
            if (!(counts == counts_)) {
                counts_ = counts;
                Q_EMIT countsChanged();
            }
        }
    }
    // Tested apart from the ledger change. The file stays current after it ends, until another one
    // starts.
    if (e.kind == ImportEngine::Event::started && currentFile_ != e.file) {
        currentFile_ = e.file;
        Q_EMIT currentFileChanged();
    }
}

void ImportWindowState::setBytes(std::int64_t done, std::int64_t total) {
    if (done == bytesDone_ && total == bytesTotal_) return;
    bytesDone_ = done;
    bytesTotal_ = total;
    Q_EMIT bytesChanged();
}

void ImportWindowState::setStopping(bool stopping) {
    if (stopping == stopping_) return;
    stopping_ = stopping;
    Q_EMIT stoppingChanged();
}

// Follows the run's own signal; beginImport does not reset it.
void ImportWindowState::setKeepingAwake(bool held) {
    if (held == keepingAwake_) return;
    keepingAwake_ = held;
    Q_EMIT keepingAwakeChanged();
}

void ImportWindowState::setResult(const ImportEngine::Result& result, const QStringList& receipts) {
    result_ = result;
    receipts_ = receipts;
    // Judged against the plan that was imported; without one the answer is false.
    allSafe_ = importedPlan_ && ImportProgress::allSafe(*importedPlan_, result);
    Q_EMIT resultChanged();
}

void ImportWindowState::setEject(bool ejecting, std::optional<QString> note) {
    if (ejecting == ejecting_ && note == ejectNote_) return;
    ejecting_ = ejecting;
    ejectNote_ = std::move(note);
    Q_EMIT ejectChanged();
}
