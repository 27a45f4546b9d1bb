#pragma once
#include "browser/BrowserCommand.h"
#include "browser/BrowserOptions.h"
#include "browser/BrowserState.h"
#include "library/MetadataLoader.h"
#include "library/PhotoItem.h"
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class BrowserActions;
class BrowserFileCommands;
class BrowserGrid;
class BrowserNavigation;
class BrowserViewTree;
class FolderWatcher;
class FullView;
class PhotoTagger;
class QTimer;
class SheetQueue;
class SidebarController;

// One browser: the content of a browser window or of one of its tabs, and its own root
// widget. It lists a folder off the main thread, fills in metadata as it arrives, and
// follows the folder on disk; what it shows lives in `state`, whose announcements the
// views follow. Its commands are one action each in `actions` (BrowserActions), which hands
// each to this browser's BrowserCommands side; its keys are looked up in BrowserKeys.
//
// It is made of parts that it builds and owns, each following the state itself:
//   BrowserViewTree      the view tree: bars, stages, status line, toast; fitting the bars
//   SidebarController    the folder sidebar
//   BrowserGrid          the grid and the filmstrip, thumbnail size, prefetch
//   BrowserNavigation    keys, the wheel, moving between photos and modes
//   BrowserFileCommands  copy, move, Move to Bin, rename with undo, Edit in, Show in File Manager
//   PhotoTagger          colour tags into the sidecars
// The full view itself is made and wired here.
//
// Everything here runs on the main thread.
class BrowserViewController : public QWidget, private BrowserCommands {
    Q_OBJECT
public:
    BrowserViewController(std::optional<QString> folder, ViewMode initialView,
                          BrowserOptions options = {}, QWidget* parent = nullptr);
    ~BrowserViewController() override;

    // The folder, the photos shown, the filter, the sort, the current photo, the
    // selection and the mode: changed through its setters only, each announced.
    BrowserState* const state;

private:
    // Copy, move, Move to Bin, rename with undo, Edit in, Show in File Manager and the
    // photo menu. Made after the state and before `actions`, which take its undo stack.
    BrowserFileCommands* const fileCommands_;

public:
    // One action per command, shared by the bars, the menus and the keys.
    BrowserActions* const actions;

    // Per-window services, given by the window that hosts this browser.
    std::function<SheetQueue*()> sheets;                  // one sheet at a time per window
    std::function<void(const QString&)> onTitleChanged;   // folder name for window and tab
    std::function<void(const QString&)> onOpenInNewTab;   // the sidebar's "Open in New Tab"
    std::function<void()> onEditColours;                  // opens the Settings window

    // Shows `url`, a folder, from now on.
    void load(const QString& url);
    // The window title for a folder: its last path component, "Quillmoor" for none.
    static QString titleFor(const std::optional<QString>& folder);
    // A folder as a listing found it: its photos, or the errno of why it has none.
    struct Listing {
        std::vector<PhotoRef> photos;
        int error = 0;
    };

Q_SIGNALS:
    // The browser was shown for the first time and has started loading its folder.
    void appeared();
    // A folder's photos are listed and shown; their metadata is still arriving.
    void folderLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- The parts (made by build) --------------------------------------------------
    void build();
    void buildSidebar();
    void buildFull();                     // makes the full view inside the view tree's full stage
    // Connects the parts to the state's announcements, the status line last.
    void followState();

    // ---- Loading --------------------------------------------------------------------
    // "Opening <folder>…" over the grid until the folder's photos are in.
    void showOpening(const QString& path);
    void finishLoad(int token, Listing listing, const QString& folder);
    void rescan();
    void finishRescan(int token, Listing listing, const QString& folder);
    void startMetadata(const std::vector<PhotoRef>& items, const QString& folder, bool fresh);
    void metadataArrived(const std::vector<std::pair<PhotoRef, Meta>>& batch, bool done);
    void refreshAfterMetadata();          // the work of `refreshWork_`

    // ---- Commands -------------------------------------------------------------------
    // What each command of `actions` does.
    void perform(BrowserCommand command) override;
    void chooseFolder();
    // Sorts by a key, or flips the direction, and stores the choice.
    void sortBy(SortKey key);
    void flipSort();
    void editColours();
    void toggleFilmstrip();
    void toggleInfo();
    void applyPanels();                   // filmstrip and info panel from the settings
    // A short message in the toast, placed for the window as it is.
    void showToast(const QString& text);
    // What cannot be shown because a module of the program could not be loaded, in the toast,
    // once for the whole program: the first window to hear of it takes it.
    void sayModuleProblems();

    PhotoTagger* const tagger_;           // the tag commands, writing the sidecars
    BrowserViewTree* views_ = nullptr;    // bars, stages, status line, toast
    SidebarController* sidebar_ = nullptr;  // the folder tree
    FullView* full_ = nullptr;            // the full view, in the view tree's full stage
    BrowserGrid* grid_ = nullptr;         // the grid and the filmstrip
    BrowserNavigation* navigation_ = nullptr;  // keys, the wheel, moving between photos
    FolderWatcher* watcher_ = nullptr;    // follows the folder
    QTimer* refreshWork_ = nullptr;       // the pending refresh after metadata batches
    ViewMode startMode_;                  // asked for at creation; grid after first load
    int loadToken_ = 0;                   // generation of folder loads
    QStringList moduleProblems_;          // taken from ModuleProblems, still to be said
    bool sayingModuleProblem_ = false;    // one is in the toast now
    bool interacted_ = false;             // a key or click since the last load
    bool started_ = false;                // the view has appeared once
    // This browser's own line of metadata loads: a new folder here never stops another's.
    MetadataLoader::Line metaLine_ = MetadataLoader::newLine(this);
    const BrowserOptions options_;
};
