#pragma once
#include "import/ImportRun.h"
#include "import/ImportSafety.h"
#include "importwindow/ImportProgress.h"
#include "importwindow/ReadyChecks.h"
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

class DoneScreen;
class ImportWindow;
class ImportingScreen;
class QMenu;
class QMessageBox;
class QStackedWidget;
class QTimer;
class QWidget;
class ReadyScreen;
class SheetQueue;

// The import window: one window that carries one import at a time from `ready` (source,
// destinations and folder name chosen, the source scanned and planned in the background,
// the checks shown) through `importing` (the import run on its work queue, its progress
// applied here) to `done` (the result; after a fully safe import the card is ejected and
// the imported folder opened when the user asked for it).
//
// The controller holds all the window's state; the screens (ready, importing, done) are
// separate widgets in a stack that read it and call its actions. Everything here runs on
// the main thread; scans, plans, the import and the eject run off it through the import
// run, whose late results are dropped. Failures of an import are shown, never retried
// here. The owner must never release or replace the controller while it imports.
class ImportWindowController : public QObject {
    Q_OBJECT
public:
    enum class Phase { ready, importing, done };

    // The inputs of the preview mode started from the command line.
    struct Preview {
        QString main;
        std::optional<QString> backup;
        std::optional<QString> folder;  // fills the folder field and counts as typed
        bool start = false;             // starts the import by itself after the first plan
        double slow = 0;                // seconds to wait before reading each file
        std::optional<QString> historyFolder;  // where its import history goes
    };

    ImportWindowController(std::optional<ImportSource> source, std::optional<Preview> preview,
                           QObject* parent = nullptr);
    ~ImportWindowController() override;

    // Set by the owner; called on the main thread at the end of an import.
    std::function<void(const QString& folder)> onOpenFolder;
    std::function<void(const QString& cardRoot)> onReleaseCard;  // just before the eject
    std::function<void()> afterStop;  // cleared, then called once, when the import ends
    // What keeps the computer awake during an import; none: the system's sleep inhibitor.
    std::function<std::shared_ptr<void>(const QString& reason)> keepAwake;

    QWidget* window() const;
    // Shows the window, brings it to the front and makes it key.
    void showWindow();

    // Called by the owner.
    Phase phase() const { return phase_; }
    const std::optional<ImportSource>& source() const { return source_; }
    void setSource(std::optional<ImportSource> source);  // ignored while importing
    void cardsChanged(const std::optional<QString>& removedVolume);
    void stopImport();

    // State the screens read.
    const std::optional<Preview>& preview() const { return preview_; }
    const std::optional<ScanResult>& scan() const { return scan_; }
    const std::optional<ImportPlan>& plan() const { return plan_; }
    const std::optional<QString>& camera() const { return camera_; }
    const std::optional<QString>& main() const { return main_; }
    const std::optional<QString>& backup() const { return backup_; }
    const QStringList& spaceProblems() const { return spaceProblems_; }
    bool scanning() const { return scanning_; }
    const ReadyChecks::Outcome& checks() const { return checks_; }
    // The import in hand or last run, its progress and its end.
    const std::optional<ImportPlan>& importedPlan() const { return importedPlan_; }
    const std::vector<int>& rows() const { return rows_; }
    const ImportProgress::Ledger& ledger() const { return ledger_; }
    std::int64_t bytesDone() const { return bytesDone_; }
    std::int64_t bytesTotal() const { return bytesTotal_; }
    const QDateTime& started() const { return started_; }
    bool stopRequested() const { return run_->stopRequested(); }
    bool keepingAwake() const { return run_->keepingAwake(); }
    const std::optional<ImportEngine::Result>& result() const { return result_; }
    const QStringList& receipts() const { return receipts_; }
    bool allSafe() const { return allSafe_; }
    bool ejecting() const { return ejecting_; }
    const std::optional<QString>& ejectNote() const { return ejectNote_; }
    QString folderText() const;
    QStringList bases() const;

    // Actions of the ready screen.
    void chooseSource(QWidget* button);       // pops up the source menu under the button
    QMenu* makeSourceMenu(QWidget* parent);   // the cards mounted, then "Choose a Folder…"
    void pickCard(const QString& root);
    void pickFolder();                        // the folder panel
    void useSourceFolder(const QString& path);  // what the panel does with its answer
    void chooseMain();
    void chooseBackup();
    // What the destination panels do with their answer: a folder on a card is refused.
    void useDestination(ImportSafety::Role role, const QString& folder);
    void removeBackup();
    void optionChanged();
    void folderEdited();   // the user changed the folder field's text
    void folderReturn();   // Return or Enter in the folder field
    void startImport();    // the Import button and Return: only when the checks allow it
    void cancel();         // closes the window through the close guard
    // Actions of the done screen.
    void tryAgain();
    void openImported();   // opens the main copy's new folder
    void showReceipts();   // the receipts written, else the main copy's folder, in the file manager

    // The close guard: true when the window may close now.
    bool windowShouldClose();

Q_SIGNALS:
    void phaseChanged(ImportWindowController::Phase phase);
    void keepingAwakeChanged(bool held);

private:
    void showView(QWidget* screen);
    void setTitle(const QString& title);
    void rescan();
    void replan();
    void apply(const ImportRun::Planned& planned);
    void refreshChecks();
    bool planIsCurrent() const;
    void begin(bool automatic);
    void handle(const ImportEngine::Event& event);
    void refreshCounts();
    void finished(const ImportEngine::Result& result, const QStringList& receipts);
    void ejected(const QString& error);
    void askToStop();

    const std::optional<Preview> preview_;
    ImportRun* const run_;
    ImportWindow* window_ = nullptr;
    QStackedWidget* container_ = nullptr;
    SheetQueue* sheets_ = nullptr;
    ReadyScreen* ready_ = nullptr;
    QPointer<ImportingScreen> importing_;
    QPointer<DoneScreen> done_;
    QTimer* replanTimer_ = nullptr;

    Phase phase_ = Phase::ready;
    std::optional<ImportSource> source_;
    std::optional<ScanResult> scan_;
    std::optional<ImportPlan> plan_;
    QStringList spaceProblems_;
    std::optional<QString> camera_;
    std::optional<QString> main_, backup_;
    bool folderEdited_ = false;
    bool scanning_ = false;
    bool autoStarted_ = false;
    ReadyChecks::Outcome checks_;

    std::optional<ImportPlan> importedPlan_;
    std::vector<int> rows_;
    std::map<int, int> rowOf_;
    ImportProgress::Ledger ledger_;
    std::int64_t bytesDone_ = 0, bytesTotal_ = 0;
    QDateTime started_;
    bool closeWhenDone_ = false;
    QPointer<QMessageBox> stopQuestion_;  // "Stop the import?" while it is asked
    std::optional<ImportEngine::Result> result_;
    QStringList receipts_;
    bool allSafe_ = false;
    bool ejecting_ = false;
    std::optional<QString> ejectNote_;
};
