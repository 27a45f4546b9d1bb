#pragma once
#include <QList>
#include <QObject>
#include <array>
#include <functional>

class BrowserViewController;
class QAction;
class QUndoStack;

// Every command a photographer gives a browser, in the order the menus list them.
enum class BrowserCommand {
    openFolder, open, copyTo, moveTo, rename, showInFileManager, editIn, moveToBin,
    undo, redo, selectAll,
    showThumbnails, showFullView, toggleFilmstrip, toggleInfoPanel,
    previousPhoto, nextPhoto, zoomIn, zoomOut, fill, largerThumbnails, smallerThumbnails,
    sortByName, sortByCaptureTime, sortByModified, sortAscending,
    clearTag, tag1, tag2, tag3, tag4, tag5, tag6, tag7, tag8, tag9,
};

// The browser's commands as one QAction each, made here with its title and key (Ctrl
// standing for the platform's Command), its check and its enabled state. The bars'
// buttons, the grid's photo menu and the menu bar show these very actions; the browser's
// own keys run them too. The menu bar's photo and view commands (Open Folder, Copy, Move,
// Rename, Show in File Manager, Edit in, Move to Bin, Thumbnails, Full View and the panel
// toggles) are always enabled and answer for themselves when there is nothing to act on;
// the others are enabled exactly when the browser would do something with them for the
// photos and the view at hand (on a camera card nothing is tagged), and follow every
// change of the browser's state.
//
// Main thread only; owned by its browser and made by it once.
class BrowserActions : public QObject {
    Q_OBJECT
public:
    BrowserActions(BrowserViewController* browser, QUndoStack* undoStack);

    QAction* action(BrowserCommand command) const { return actions_[size_t(command)]; }
    static BrowserCommand tagCommand(int tag);  // 0 clears the tag
    QList<QAction*> all() const;

    // A command of the browser's own keys: the action when it is enabled, else the command
    // itself, which refuses as the user is told to expect (a beep, or a toast saying why).
    void run(BrowserCommand command);

    // From now on the actions follow the browser's state, its zoom, its panels and the
    // settings. Called once the browser's views are built.
    void follow();
    // Enabled states and checks from the browser as it is now.
    void update();
    // Titles that follow the settings ("Edit in" and the chosen application, the tags'
    // names); run again when a menu showing them is about to open, since the chosen
    // application can vanish from disk without any setting changing.
    void updateTitles();

    static constexpr int count = int(BrowserCommand::tag9) + 1;

private:
    void make(BrowserCommand command, const QString& title, std::function<void()> run);

    BrowserViewController* browser_;
    std::array<QAction*, count> actions_{};
    std::array<std::function<void()>, count> commands_;
    bool onCard_ = false;
};
