#pragma once
#include "browser/BrowserCommand.h"
#include <QList>
#include <QObject>
#include <array>
#include <functional>

class BrowserState;
class FullView;
class QAction;
class QUndoStack;
class QWidget;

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
// Each action hands its command to `commands`. Main thread only; made once by the browser,
// `owner`, which owns it and whose window its shortcuts work in.
class BrowserActions : public QObject {
    Q_OBJECT
public:
    BrowserActions(BrowserCommands& commands, QUndoStack* undoStack, QWidget* owner);

    QAction* action(BrowserCommand command) const { return actions_[size_t(command)]; }
    static BrowserCommand tagCommand(int tag);  // 0 clears the tag
    QList<QAction*> all() const;

    // A command of the browser's own keys: the action when it is enabled, else the command
    // itself, which refuses as the user is told to expect (a beep, or a toast saying why).
    void run(BrowserCommand command);

    // From now on the actions follow the browser's state, the full view's zoom and panels,
    // and the settings. Called once the browser's views are built.
    void follow(const BrowserState* state, const FullView* full);
    // Enabled states and checks from the browser as it is now.
    void update();
    // Titles that follow the settings ("Edit in" and the chosen application, the tags'
    // names); run again when a menu showing them is about to open, since the chosen
    // application can vanish from disk without any setting changing.
    void updateTitles();
    // "Edit in…" until an application is chosen, then "Edit in" and its name.
    static QString editInTitle();

    static constexpr int count = int(BrowserCommand::tag9) + 1;

private:
    void make(BrowserCommand command, const QString& title);

    BrowserCommands& commands_;
    QUndoStack* const undoStack_;
    const BrowserState* state_ = nullptr;
    const FullView* full_ = nullptr;
    std::array<QAction*, count> actions_{};
    bool onCard_ = false;
};
