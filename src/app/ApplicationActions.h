#pragma once
#include <QList>
#include <QObject>
#include <array>

class AppDelegate;
class QAction;
class QWidget;

// Commands of the application itself rather than of one browser, in the order the menus
// list them.
enum class AppCommand {
    about, checkForUpdates, settings, quit,
    newWindow, newTab, importFromCard, close,
    showLoadTimes, fullScreen,
    minimise, zoom,
    reportBug, requestFeature, askQuestion, website, privacy,
};

// The application's commands as one QAction each, made once at launch and shown in the
// menu bar of every browser window, so their checks and enabled states agree everywhere.
// Their keys work in every window of the program that carries them (browser windows
// through their menu bars, the other windows through addTo), and in the sheets of those
// windows, unless an application-modal dialog is up. Most go to the application delegate;
// Close, Enter Full Screen, Minimise and Zoom act on the active window (with a sheet up,
// on the window under it), and Close takes only the current tab of a browser window and
// beeps at a sheet, which ends through its own buttons.
//
// Main thread only. Nothing here fails: a command with no window to act on does nothing.
class ApplicationActions : public QObject {
    Q_OBJECT
public:
    explicit ApplicationActions(AppDelegate& delegate);

    QAction* action(AppCommand command) const { return actions_[size_t(command)]; }
    QList<QAction*> all() const;
    // Lets the keys of these commands work in a window without a menu bar.
    void addTo(QWidget* window) const;
    // Titles that follow the active window ("Enter Full Screen" or "Exit Full Screen").
    void updateWindowTitles();

    static constexpr int count = int(AppCommand::privacy) + 1;

private:
    QAction* make(AppCommand command, const QString& title);
    std::array<QAction*, count> actions_{};
};
