#pragma once
#include "browser/BrowserCommand.h"
#include "browser/BrowserOptions.h"
#include "browser/BrowserState.h"
#include "library/MetadataLoader.h"
#include "library/PhotoItem.h"
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class BarView;
class BrowserActions;
class BrowserFileCommands;
class BrowserGrid;
class BrowserNavigation;
class FilterBar;
class FlatButton;
class FolderWatcher;
class FullView;
class FullViewBar;
class GridBar;
class GridCollectionView;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QSlider;
class QTimer;
class QWheelEvent;
class SegmentedControl;
class SheetQueue;
class SidebarController;
class StatusLine;
class PhotoTagger;
class ThinSplitView;
class ToastView;

// One browser: the content of a browser window or of one of its tabs. It lists a folder
// off the main thread, fills in metadata as it arrives, and follows the folder on disk;
// what it shows lives in `state`, whose announcements the views follow. It is also its
// own root widget.
//
// The bars and the status line are parts of their own (GridBar, FullViewBar, FilterBar,
// StatusLine), each following the state. The rest of the class is still spread over
// several source files, one per concern:
//   BrowserViewController.cpp        loading, rescans, metadata, sorting, the commands
//   BrowserViewControllerLayout.cpp  the view tree, fitting the bars, toggles
//   BrowserViewControllerViews.cpp   the bars and stages following the mode, the full view's wiring
// The grid with the filmstrip and its prefetch (BrowserGrid) and the tag commands
// (PhotoTagger) and the keys with the wheel and moving between photos (BrowserNavigation)
// are parts of their own.
// The file commands (copy, move, Move to Bin, rename with its undo stack, Edit in, Show in
// File Manager) are a part of their own, BrowserFileCommands, that this class owns.
// Its commands are one action each in `actions` (BrowserActions), which hands each to this
// browser's BrowserCommands side; its keys are looked up in BrowserKeys.
//
// Everything here runs on the main thread. Every index that comes from a view is checked
// against the visible photos before use.
class BrowserViewController : public QWidget, private BrowserCommands {
    Q_OBJECT
public:
    BrowserViewController(std::optional<QString> folder, ViewMode initialView,
                          BrowserOptions options = {}, QWidget* parent = nullptr);
    ~BrowserViewController() override;

    // ---- State -------------------------------------------------------------------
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
    ViewMode startMode;                  // asked for at creation; grid after first load
    int loadToken = 0;                   // generation of folder loads
    QTimer* refreshWork = nullptr;       // the pending refresh after metadata batches

    // ---- Views (made by build) ---------------------------------------------------
    ThinSplitView* split = nullptr;      // sidebar beside the grid
    QWidget* sidebarHost = nullptr;      // the folder sidebar is put here
    SidebarController* sidebar = nullptr;  // the folder tree
    QWidget* gridScroll = nullptr;       // stage of the grid: buildGrid puts `grid` in it
    GridCollectionView* grid = nullptr;  // the thumbnail grid (made by buildGrid)
    FullView* full = nullptr;            // the full view (made by buildFull)
    ToastView* toast = nullptr;
    QLabel* empty = nullptr;             // shown instead of an empty grid

    // Per-window services, given by the window that hosts this browser.
    std::function<SheetQueue*()> sheets;                  // one sheet at a time per window
    std::function<void(const QString&)> onTitleChanged;   // folder name for window and tab
    std::function<void(const QString&)> onOpenInNewTab;   // the sidebar's "Open in New Tab"
    std::function<void()> onEditColours;                  // opens the Settings window

    // ---- Loading (BrowserViewController.cpp) --------------------------------------
    void load(const QString& url);
    void finishLoad(int token, std::vector<PhotoRef> items, const QString& folder);
    void finishRescan(int token, std::vector<PhotoRef> items, const QString& folder);
    void flipSort();
    // The window title for a folder: its last path component, "Quillmoor" for none.
    static QString titleFor(const std::optional<QString>& folder);

    void viewDidLayout();

    QRectF gridFrame() const;             // for the layout report
    QRectF gridClipBounds() const;
    QSizeF gridItemSize() const;
    // The sidebar's requests: show a folder here (in the grid), or in a new tab.
    void sidebarOpen(const QString& folder);
    int gridColumns() const;              // at least 1
    QSize gridCellSize() const;

    // ---- Keys, wheel, navigation, view modes (BrowserNavigation) ---------------------
    bool wheel(QWheelEvent* event);
    void setMode(ViewMode mode);
    void openFull(int index, bool fit);
    void scrollToCurrent();
    void zoomIn();
    void step(int offset);

    void editColours();

    bool interacted = false;             // a key or click since the last load

Q_SIGNALS:
    // The browser was shown for the first time and has started loading its folder.
    void appeared();
    // A folder's photos are listed and shown; their metadata is still arriving.
    void folderLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tag commands, writing the sidecars.
    PhotoTagger* const tagger_;
    // The grid and the filmstrip with its full view (made by build).
    BrowserGrid* gridPart_ = nullptr;
    // Keys, the wheel, moving between photos and modes (made by build).
    BrowserNavigation* navigation_ = nullptr;
    bool started = false;                // the view has appeared once
    FolderWatcher* watcher = nullptr;    // follows the folder
    BarView* topBar = nullptr;
    FilterBar* filterBar = nullptr;      // the colour filter, under the grid's bar
    GridBar* gridBar = nullptr;          // grid controls in the top bar
    FullViewBar* fullBar = nullptr;      // full-view controls in the top bar
    QWidget* fullStage = nullptr;        // stage of the full view, laid over the content
    StatusLine* statusBar = nullptr;     // follows the state after the views
    double lastGridWidth = 0;
    void chooseFolder();
    // "Opening <folder>…" over the grid until the folder's photos are in.
    void showOpening(const QString& path);
    void metadataArrived(const std::vector<std::pair<PhotoRef, Meta>>& batch, bool done);
    void refreshAfterMetadata();            // the work of `refreshWork`
    void rescan();
    // ---- Views following the state (BrowserViewControllerViews.cpp) ---------------
    // Each runs when the state announces a change, and changes nothing in it.
    void showEmptyText();                 // the empty-folder text over the grid
    void followMode();                    // bars, stages and title of the mode
    // ---- Layout, bars and status line (BrowserViewControllerLayout.cpp) -----------
    void toggleFilmstrip();
    void toggleInfo();
    // Hides optional bar items, from the front of the list, until the bar fits.
    void fit(QWidget* bar, const QList<QWidget*>& optional);
    // ---- The full view (BrowserViewControllerViews.cpp) -----------------------------
    void buildFull();                     // makes `full` inside `fullStage`
    void applyPanels();                   // filmstrip and info panel from the settings
    void sidebarOpenInNewTab(const QString& folder);
    // ---- Commands ------------------------------------------------------------------
    // Sorts by a key and stores the choice.
    void sortBy(SortKey key);
    // A short message in the toast, placed for the window as it is.
    void showToast(const QString& text);

    // What each command of `actions` does.
    void perform(BrowserCommand command) override;
    // Connects the views to the state's announcements, the status line last.
    void followState();
    void build();
    void buildGridBar();
    void buildFullBar();
    void buildSidebar();
    void viewDidAppear();
    void layoutOverlays();
    void startMetadata(const std::vector<PhotoRef>& items, const QString& folder, bool fresh);
    // This browser's own line of metadata loads: a new folder here never stops another's.
    MetadataLoader::Line metaLine_ = MetadataLoader::newLine(this);
    const BrowserOptions options_;
};
