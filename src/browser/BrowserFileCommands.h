#pragma once
#include "library/PhotoItem.h"
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class BrowserActions;
class BrowserState;
class QMenu;
class QUndoStack;
class QWidget;
class SheetQueue;
struct FileMove;
struct TransferResult;

// A browser's file commands: Copy to…, Move to…, Move to Bin, Rename with its undo stack,
// Edit in the chosen application and Show in File Manager, with the sheets they show and
// the grid's right-click photo menu. They act on the photos the state names, ask and
// report through sheets of the window, and follow the photos on disk in the state. Photos
// on a card are never moved, binned or renamed, and nothing is written to a card.
//
// The browser that owns it gives it the state, the window's sheet queue and a few hooks
// into what only the browser can do. Main thread only.
class BrowserFileCommands : public QObject {
    Q_OBJECT
public:
    // What the owning browser does for the file commands.
    struct Hooks {
        std::function<void(const QString&)> showToast;                   // a short message
        std::function<void()> scrollToCurrent;                           // the grid shows the current photo
        std::function<void(const std::vector<PhotoRef>&)> loadMetadata;  // renamed before their metadata came
        std::function<void(const QString&)> relistFolder;                // the sidebar relists a folder
    };

    // `sheets` is the browser's own hook, read each time: the window sets it later.
    // Questions and panels are windows of `host`'s window.
    BrowserFileCommands(BrowserState& state, const std::function<SheetQueue*()>& sheets, Hooks hooks,
                        bool homeInLocations, QWidget* host);

    // Renames and what else can be undone in this browser, newest last.
    QUndoStack* const undoStack;
    QPointer<QDialog> renameSheet;       // the open rename sheet
    QPointer<QMessageBox> pendingAlert;  // the question before a move to the Bin
    struct Edit {
        QStringList paths;
        QString app;
    };
    std::optional<Edit> lastEdit;        // last photos handed to the editing application
    // The grid's right-click menu: the file commands' own actions (made by buildPhotoMenu).
    QMenu* photoMenu = nullptr;

    void transfer(bool move);              // Copy to… and Move to…
    void moveToBin();                      // asks first
    // The rename sheet, filled in with a template and a first number when given.
    void renamePhotos(std::optional<QString> templateText = std::nullopt,
                      std::optional<QString> sequence = std::nullopt);
    void revealInFileManager();
    void editInApp();
    // Makes `photoMenu` from the shared actions.
    QMenu* buildPhotoMenu(BrowserActions& actions);

    // Renames on disk, all or nothing, and follows the photos; registers the way back with
    // the undo stack unless it is itself an undo or redo. False when nothing was renamed.
    bool applyRename(const std::vector<FileMove>& moves, bool registerUndo = true);
    void finishTransfer(const TransferResult& result, const QString& destination, bool move, bool verify);
    // A sheet (a question, the progress, the rename sheet) covers the window, or waits to.
    bool sheetAttached() const;

private:
    // The work of a copy or move runs as a TransferJob under the progress sheet; nothing
    // of it is kept here.
    void runTransfer(const std::vector<PhotoRef>& photos, const QString& destination, bool move, bool verify);
    void binNow(const std::vector<PhotoRef>& targets);
    // Asks for the editing application, then runs `then` once one is chosen and stored.
    void chooseEditor(std::function<void()> then);
    void openInEditor(const QStringList& paths, const QString& app);
    SheetQueue* sheetQueue() const;
    QWidget* window() const;
    void showToast(const QString& text);
    // An alert with one button, as a sheet of the window (modal without one).
    void showAlert(const QString& text, const QString& informative);
    // The folder shown lies on a camera card: nothing in it is moved, binned or renamed.
    bool folderOnCard() const;

    BrowserState& state_;
    const std::function<SheetQueue*()>& sheets_;
    const Hooks hooks_;
    const bool homeInLocations_;
    QWidget* const host_;
};
