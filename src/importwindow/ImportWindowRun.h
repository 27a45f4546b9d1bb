#pragma once
#include "import/ImportRun.h"
#include "importwindow/ImportPreview.h"
#include <QObject>
#include <QPointer>
#include <optional>

class ImportWindowPlanner;
class ImportWindowState;
struct ImportWindowHooks;
class QMessageBox;
class QWidget;
class SheetQueue;

// The import window's side of running an import: starting it from the ready screen's
// plan (planned again instead when the plan no longer fits what is shown), its progress
// into the state, its end with the eject and the opening of the folder, stopping it, the
// close guard while it runs, and Try Again. Failures of an import are shown, never retried
// here. Main thread; the import itself runs on the import run's work queue.
class ImportWindowRun : public QObject {
    Q_OBJECT
public:
    // Alerts are sheets of `window`; `hooks` are the owner's, read when they are used.
    ImportWindowRun(ImportWindowState& state, ImportRun& run, ImportWindowPlanner& planner, SheetQueue& sheets,
                    QWidget* window, std::optional<ImportPreview> preview, ImportWindowHooks& hooks,
                    QObject* parent = nullptr);

    // The Import button and Return: only when the checks allow it.
    void start();
    // After each plan: a preview that starts by itself does so once (Try Again shows the
    // ready screen).
    void startByItself();
    void stop();
    void tryAgain();
    void openImported();   // opens the main copy's new folder
    void showReceipts();   // the receipts written, else the main copy's folder, in the file manager
    // The close guard: true when the window may close now; while importing, asks whether
    // to stop and closes the window once the import has stopped.
    bool mayClose();

private:
    void begin(bool automatic);
    void handle(const ImportEngine::Event& event);
    void finished(const ImportEngine::Result& result, const QStringList& receipts);
    void ejected(const QString& error);
    void askToStop();

    ImportWindowState& state_;
    ImportRun& run_;
    ImportWindowPlanner& planner_;
    SheetQueue& sheets_;
    QWidget* const window_;
    const std::optional<ImportPreview> preview_;
    ImportWindowHooks& hooks_;
    bool startedByItself_ = false;
    bool closeWhenDone_ = false;
    QPointer<QMessageBox> stopQuestion_;  // "Stop the import?" while it is asked
};
