#pragma once
#include "import/ImportModel.h"
#include "importwindow/ImportPreview.h"
#include "importwindow/ImportWindowHooks.h"
#include "importwindow/ImportWindowState.h"
#include <QObject>
#include <optional>

class ImportRun;
class ImportWindow;
class ImportWindowChoices;
class ImportWindowPlanner;
class ImportWindowRun;
class QStackedWidget;
class QWidget;
class ReadyScreen;
class SheetQueue;

// The import window: one window that carries one import at a time from `ready` (source,
// destinations and folder name chosen, the source scanned and planned in the background,
// the checks shown) through `importing` (the import run on its work queue, its progress
// applied to the state) to `done` (the result; after a fully safe import the card is
// ejected and the imported folder opened when the user asked for it).
//
// The controller builds the window and its parts and joins them: the state holds what the
// screens (ready, importing, done) show, and they follow it; the user's choices go to
// ImportWindowChoices, scans and plans to ImportWindowPlanner, the import itself to
// ImportWindowRun. Everything here runs on the main thread; scans, plans, the import and
// the eject run off it through the import run, whose late results are dropped. The owner
// sets the hooks it inherits, and must never release or replace the controller while it
// imports.
class ImportWindowController : public QObject, public ImportWindowHooks {
    Q_OBJECT
public:
    using Phase = ImportWindowState::Phase;
    using Preview = ImportPreview;

    ImportWindowController(std::optional<ImportSource> source, std::optional<Preview> preview,
                           QObject* parent = nullptr);
    ~ImportWindowController() override;

    QWidget* window() const;
    // Shows the window, brings it to the front and makes it key.
    void showWindow();
    const ImportWindowState& state() const { return *state_; }
    ImportWindowChoices& choices() { return *choices_; }

    // Called by the owner.
    Phase phase() const { return state_->phase(); }
    const std::optional<ImportSource>& source() const { return state_->source(); }
    void setSource(std::optional<ImportSource> source);  // ignored while importing
    void cardsChanged(const std::optional<QString>& removedVolume);
    void startImport();  // as the Import button does: only when the checks allow it
    void stopImport();

Q_SIGNALS:
    void phaseChanged(ImportWindowController::Phase phase);

private:
    void connectReady();
    void showPhase();
    // The source's title, told apart from the cards mounted now.
    void showSourceTitle();
    void showView(QWidget* screen);

    const std::optional<Preview> preview_;
    ImportWindowState* const state_;
    ImportRun* const run_;
    ImportWindow* window_ = nullptr;
    QStackedWidget* container_ = nullptr;
    SheetQueue* sheets_ = nullptr;
    ImportWindowPlanner* planner_ = nullptr;
    ImportWindowChoices* choices_ = nullptr;
    ImportWindowRun* runner_ = nullptr;
    ReadyScreen* ready_ = nullptr;
};
