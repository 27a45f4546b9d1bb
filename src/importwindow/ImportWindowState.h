#pragma once
#include "import/ImportEngine.h"
#include "import/ImportModel.h"
#include "import/ImportRun.h"
#include "importwindow/ImportProgress.h"
#include "importwindow/ReadyChecks.h"
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the import window shows, in one place and without widgets: on the ready screen the
// source, the destinations, the folder name, the two options, what the source holds as far
// as it has been read and planned, and the checks; of the import in hand or last run its
// plan, its ledger and counts, its bytes, whether a stop was asked and the computer is kept
// awake, its result and receipts, and the eject. Every change goes through a setter that
// announces it with one signal, and only when something changed, so the screens follow it
// without being told by hand. A scan's plan, an import begun and an import's result are
// always news: they are never compared with the ones before.
//
// Main thread only. Files are named by their index in the plan, as everywhere in an import.
class ImportWindowState : public QObject {
    Q_OBJECT
public:
    enum class Phase { ready, importing, done };

    explicit ImportWindowState(QObject* parent = nullptr);

    Phase phase() const { return phase_; }
    void setPhase(Phase phase);
    // "Import", "Import · 3 of 12" while importing, "Import finished".
    QString title() const;

    // ---- The ready screen ----------------------------------------------------------------

    const std::optional<ImportSource>& source() const { return source_; }
    // Also the source in hand again: what was read of it is forgotten, to be read anew.
    void setSource(std::optional<ImportSource> source);
    // The source's title on its card: a card told apart from the other cards of its name
    // (CardTitles), which come and go while the source stays.
    const QString& sourceTitle() const { return sourceTitle_; }
    void setSourceTitle(const QString& title);

    const std::optional<QString>& main() const { return main_; }
    const std::optional<QString>& backup() const { return backup_; }
    void setMain(std::optional<QString> main);
    void setBackup(std::optional<QString> backup);
    // The main copy's folder then the backup's; none without a main copy.
    QStringList bases() const;

    // The folder name as the field shows it, untrimmed.
    const QString& folderText() const { return folderText_; }
    void setFolderText(const QString& text);

    // The eject option as chosen, kept for the next card whatever the source.
    bool eject() const { return eject_; }
    // Whether the source can be ejected: a card, or none yet; a plain folder cannot.
    bool canEject() const { return !source_ || source_->isCard; }
    bool openAfter() const { return openAfter_; }
    void setOptions(bool eject, bool openAfter);

    // What the source holds: its scan, the camera, the plan and the drives without room for
    // it, and whether a scan is on its way.
    const std::optional<ScanResult>& scan() const { return scan_; }
    const std::optional<QString>& camera() const { return camera_; }
    const std::optional<ImportPlan>& plan() const { return plan_; }
    const QStringList& spaceProblems() const { return spaceProblems_; }
    bool scanning() const { return scanning_; }
    // A source is being read: the screen shows its spinner.
    bool reading() const { return source_ && scanning_; }
    // A scan of the source is on its way (none without a source); an earlier plan no
    // longer says what is on it.
    void startScan();
    // A scan and plan arrived: the scan is over.
    void setPlanned(const ImportRun::Planned& planned);
    // The plan no longer fits the name or destinations, and none is on its way.
    void dropPlan();

    const ReadyChecks::Outcome& checks() const { return checks_; }
    void setChecks(ReadyChecks::Outcome checks);

    // ---- The import in hand or last run -------------------------------------------------

    const std::optional<ImportPlan>& importedPlan() const { return importedPlan_; }
    // The files it copies, ascending: the rows of its ledger.
    const std::vector<int>& rows() const { return rows_; }
    // The row of a file, or -1 when the import does not copy it.
    int rowOf(int file) const;
    const QDateTime& started() const { return started_; }
    // A new import of `plan` begun at `started`: nothing of the last one stays.
    void beginImport(const ImportPlan& plan, const QDateTime& started);

    const ImportProgress::Ledger& ledger() const { return ledger_; }
    const ImportProgress::Counts& counts() const { return counts_; }
    // The file being copied, once one is.
    const std::optional<int>& currentFile() const { return currentFile_; }
    std::int64_t bytesDone() const { return bytesDone_; }
    std::int64_t bytesTotal() const { return bytesTotal_; }
    // Of the bytes to copy, those copied; 1 when there are none.
    double fraction() const;
    // Applies one event of the engine.
    void record(const ImportEngine::Event& event);

    bool stopping() const { return stopping_; }  // a stop was asked of the import
    void setStopping(bool stopping);
    bool keepingAwake() const { return keepingAwake_; }
    void setKeepingAwake(bool held);

    const std::optional<ImportEngine::Result>& result() const { return result_; }
    const QStringList& receipts() const { return receipts_; }
    // The import ended with everything copied and checked (ImportProgress::allSafe).
    bool allSafe() const { return allSafe_; }
    void setResult(const ImportEngine::Result& result, const QStringList& receipts);

    bool ejecting() const { return ejecting_; }
    // What became of the eject, once it answered.
    const std::optional<QString>& ejectNote() const { return ejectNote_; }
    void setEject(bool ejecting, std::optional<QString> note);

Q_SIGNALS:
    void phaseChanged();
    void sourceChanged();
    void destinationsChanged();
    void folderTextChanged();
    void optionsChanged();
    // The scan, camera, plan, space problems or `scanning`.
    void contentsChanged();
    void checksChanged();
    // A new import: its plan, rows and everything that follows from them.
    void importBegun();
    // The ledger entry of one file.
    void fileChanged(int file);
    void currentFileChanged();
    void countsChanged();
    void bytesChanged();
    void stoppingChanged();
    void keepingAwakeChanged();
    void resultChanged();
    void ejectChanged();

private:
    void setBytes(std::int64_t done, std::int64_t total);

    Phase phase_ = Phase::ready;
    std::optional<ImportSource> source_;
    QString sourceTitle_;
    std::optional<QString> main_, backup_;
    QString folderText_;
    bool eject_ = false, openAfter_ = false;
    std::optional<ScanResult> scan_;
    std::optional<QString> camera_;
    std::optional<ImportPlan> plan_;
    QStringList spaceProblems_;
    bool scanning_ = false;
    ReadyChecks::Outcome checks_;

    std::optional<ImportPlan> importedPlan_;
    std::vector<int> rows_;
    QDateTime started_;
    ImportProgress::Ledger ledger_;
    ImportProgress::Counts counts_;
    std::optional<int> currentFile_;
    std::int64_t bytesDone_ = 0, bytesTotal_ = 0;
    bool stopping_ = false;
    bool keepingAwake_ = false;
    std::optional<ImportEngine::Result> result_;
    QStringList receipts_;
    bool allSafe_ = false;
    bool ejecting_ = false;
    std::optional<QString> ejectNote_;
};
