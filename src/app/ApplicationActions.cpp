/*
 * Builds one QAction per application command and ties each to what it runs: a method of the
 * delegate, the application's quit, or one of the local functions that act on the active window.
 * The constructor fills a table indexed by AppCommand, then sets the keys and their reach in one
 * pass at the end. Windows share these same actions, so a change of title, check or enabled state
 * made here shows in all of them. Window commands look up their target when triggered, so nothing
 * here remembers a window.
 */
#include "app/ApplicationActions.h"
#include "app/AppDelegate.h"
#include "browser/BrowserWindow.h"
#include "controls/SheetQueue.h"
#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QWidget>

namespace {
using Key = QKeySequence;

// A window the user may resize can be zoomed and shown full screen; fixed-size ones
// (Settings, the feedback form) cannot.
bool resizable(const QWidget* w) { return w->minimumSize() != w->maximumSize(); }

// The window a window command acts on: the active one, or the window under the active sheet.
QWidget* commandWindow() {
    QWidget* w = QApplication::activeWindow();
    if (SheetQueue::isSheet(w)) return w->parentWidget()->window();
    return w;
}

void closeActive() {
    QWidget* w = QApplication::activeWindow();
    if (!w) return;
    // A sheet ends through its own buttons: closing it, or the window under it, here
    // would cut short what it asks or shows.
    if (SheetQueue::isSheet(w)) return QApplication::beep();
    // In a browser window this closes the current tab only; other windows close whole.
    if (auto* browser = qobject_cast<BrowserWindow*>(w)) browser->closeTab(browser->tabBar()->currentIndex());
    else w->close();
}

// Fixed-size windows are left as they are, as is the case of no active window.
void toggleFullScreen() {
    QWidget* w = commandWindow();
    if (!w || !resizable(w)) return;
    if (w->isFullScreen()) w->showNormal();
    else w->showFullScreen();
}

void minimise() {
    if (QWidget* w = commandWindow()) w->showMinimized();
}

void zoom() {
    QWidget* w = commandWindow();
    // A full-screen window is skipped, since showNormal() or showMaximized() would take it out of
    // full screen.
    if (!w || !resizable(w) || w->isFullScreen()) return;
    if (w->isMaximized()) w->showNormal();
    else w->showMaximized();
}
}  // namespace

// The delegate is the QObject parent, so it outlives these actions and the lambdas can hold its
// plain pointer.
ApplicationActions::ApplicationActions(AppDelegate& delegate) : QObject(&delegate) {
    AppDelegate* d = &delegate;
    using C = AppCommand;
    // Looks the action up in the table, so make() has to run first for the same command.
    auto on = [this](C c, auto run) { connect(action(c), &QAction::triggered, this, run); };

    make(C::about, QStringLiteral("About Quillmoor"));
    on(C::about, [d] { d->showAbout(); });
    make(C::checkForUpdates, QStringLiteral("Check for Updates…"));
    on(C::checkForUpdates, [d] { d->checkForUpdates(); });
    // Read once, here: the updater must already exist for the item to start enabled.
    action(C::checkForUpdates)->setEnabled(delegate.canCheckForUpdates());
    make(C::settings, QStringLiteral("Settings…"));
    on(C::settings, [d] { d->showSettings(); });
    make(C::quit, QStringLiteral("Quit Quillmoor"));
    action(C::quit)->setMenuRole(QAction::QuitRole);
    on(C::quit, [] { QCoreApplication::quit(); });  // through the quit guard

    make(C::newWindow, QStringLiteral("New Window"));
    on(C::newWindow, [d] { d->newWindow(); });
    make(C::newTab, QStringLiteral("New Tab"));
    on(C::newTab, [d] { d->newWindowForTab(); });
    make(C::importFromCard, QStringLiteral("Import from Card…"));
    on(C::importFromCard, [d] { d->importWindows().showFirstCard(); });
    make(C::close, QStringLiteral("Close"));
    on(C::close, [] { closeActive(); });

    make(C::showLoadTimes, QStringLiteral("Show Load Times"));
    action(C::showLoadTimes)->setCheckable(true);
    on(C::showLoadTimes, [this, d] { d->toggleTimings(action(C::showLoadTimes)); });
    make(C::fullScreen, QStringLiteral("Enter Full Screen"));
    on(C::fullScreen, [] { toggleFullScreen(); });

    make(C::minimise, QStringLiteral("Minimise"));
    on(C::minimise, [] { minimise(); });
    make(C::zoom, QStringLiteral("Zoom"));
    on(C::zoom, [] { zoom(); });

    make(C::reportBug, QStringLiteral("Report a Bug…"));
    on(C::reportBug, [d] { d->reportBug(); });
    make(C::requestFeature, QStringLiteral("Request a Feature…"));
    on(C::requestFeature, [d] { d->requestFeature(); });
    make(C::askQuestion, QStringLiteral("Ask a Question…"));
    on(C::askQuestion, [d] { d->askQuestion(); });
    make(C::website, QStringLiteral("Quillmoor Website"));
    on(C::website, [d] { d->openWebsite(); });
    make(C::privacy, QStringLiteral("Privacy"));
    on(C::privacy, [d] { d->openPrivacy(); });

    // Commands missing from this table, such as Zoom and Show Load Times, have no key and are
    // reached through the menus.
    const std::pair<C, Key> keys[] = {
        {C::settings, Key(Qt::CTRL | Qt::Key_Comma)},
        {C::quit, Key(Qt::CTRL | Qt::Key_Q)},
        {C::newWindow, Key(Qt::CTRL | Qt::Key_N)},
        {C::newTab, Key(Qt::CTRL | Qt::Key_T)},
        {C::importFromCard, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
        {C::close, Key(Qt::CTRL | Qt::Key_W)},
        {C::fullScreen, Key(Qt::Key_F11)},
        {C::minimise, Key(Qt::CTRL | Qt::Key_M)},
    };
    for (const auto& [command, key] : keys) action(command)->setShortcut(key);
    // By default a shortcut works only within its own window; this context widens it to the
    // application's other windows. The loop dereferences each slot, so a new AppCommand needs its
    // make() above, and one added after `privacy` needs `count` changed as well.
    for (QAction* a : actions_) a->setShortcutContext(Qt::ApplicationShortcut);
}

// The enum value is the slot: `about` goes to 0 and `privacy` to 16, whatever the order of the
// calls.
QAction* ApplicationActions::make(AppCommand command, const QString& title) {
    auto* a = new QAction(title, this);
    actions_[size_t(command)] = a;
    return a;
}

QList<QAction*> ApplicationActions::all() const { return QList<QAction*>(actions_.begin(), actions_.end()); }

// Adding an action to a widget does not hand over ownership, so a window can close without taking
// the shared actions with it.
void ApplicationActions::addTo(QWidget* window) const { window->addActions(all()); }

// Has to be called again whenever the active window or its full-screen state changes. With a sheet
// up it reads the window underneath, the same one toggleFullScreen() would change; with no window
// the title is "Enter Full Screen".
void ApplicationActions::updateWindowTitles() {
    const QWidget* w = commandWindow();
    const bool full = w && w->isFullScreen();
    action(AppCommand::fullScreen)->setText(full ? QStringLiteral("Exit Full Screen") : QStringLiteral("Enter Full Screen"));
}
