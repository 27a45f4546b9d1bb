/*
 * Builds a window's menu bar from one fixed table and refills the menus when another tab becomes
 * current. install() makes the bar and a Follower, which adds one QMenu per table entry and fills
 * them with actions owned elsewhere: the shared application actions and those of the current tab's
 * browser. The window owns the bar and the bar owns the Follower, so both go with the window.
 */
#include "app/MenuBar.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>

namespace MenuBar {
namespace {
using A = AppCommand;
using B = BrowserCommand;
// kind says which command field counts; the other keeps its default value and is not read.
Item app(A c) { return {Item::Kind::application, c, {}}; }
Item browser(B c) { return {Item::Kind::browser, {}, c}; }
const Item separator{Item::Kind::separator, {}, {}};

// Fills the menus from the table with the current tab's actions, and again whenever
// another tab comes on show.
class Follower : public QObject {
public:
    Follower(QMenuBar* bar, BrowserWindow* window, ApplicationActions& actions)
        : QObject(bar), window_(window), actions_(actions) {
        // Menus are added in table order, so that menus_[i] belongs to table()[i] when follow()
        // fills them. The titles compared below must match the table's text, mnemonic included.
        for (const Menu& m : table()) {
            QMenu* menu = bar->addMenu(m.title);
            menus_.push_back(menu);
            if (m.title == QLatin1String("&View"))
                connect(menu, &QMenu::aboutToShow, &actions, &ApplicationActions::updateWindowTitles);
            // "Edit in" names the application as it is at the menu's opening.
            if (m.title == QLatin1String("&File"))
                connect(menu, &QMenu::aboutToShow, this, [this] {
                    // Looked up at each opening, since the current tab may have changed since the
                    // connection was made.
                    if (BrowserWindowController* now = window_ ? window_->currentController() : nullptr)
                        now->browser->actions->updateTitles();
                });
        }
        connect(window->tabBar(), &QTabBar::currentChanged, this, &Follower::follow);
        follow();
    }

private:
    void follow() {
        BrowserWindowController* now = window_ ? window_->currentController() : nullptr;
        // filled_ covers the first call: in a window without a tab both now and shown_ are null,
        // and the application items would otherwise be left out. Later, an index change that
        // leaves the same controller on show needs no refill.
        if (filled_ && now == shown_) return;
        filled_ = true;
        shown_ = now;
        BrowserActions* tab = now ? now->browser->actions : nullptr;
        for (size_t i = 0; i < menus_.size(); ++i) {
            QMenu* menu = menus_[i];
            menu->clear();  // deletes the separators only: the actions belong to others
            for (const Item& item : table()[i].items) {
                switch (item.kind) {
                case Item::Kind::application: menu->addAction(actions_.action(item.app)); break;
                // Without a current tab the browser commands are left out, while application
                // commands and separators stay.
                case Item::Kind::browser:
                    if (tab) menu->addAction(tab->action(item.browser));
                    break;
                case Item::Kind::separator: menu->addSeparator(); break;
                }
            }
        }
    }

    QPointer<BrowserWindow> window_;
    ApplicationActions& actions_;
    std::vector<QMenu*> menus_;
    QPointer<BrowserWindowController> shown_;
    bool filled_ = false;
};
}  // namespace

const std::vector<Menu>& table() {
    static const std::vector<Menu> menus = {
        {QStringLiteral("&Quillmoor"),
         {app(A::about), app(A::checkForUpdates), separator, app(A::settings), separator, app(A::quit)}},
        {QStringLiteral("&File"),
         {app(A::newWindow), app(A::newTab), browser(B::openFolder), app(A::importFromCard), separator,
          browser(B::copyTo), browser(B::moveTo), browser(B::rename), browser(B::showInFileManager),
          browser(B::editIn), separator, browser(B::moveToBin), separator, app(A::close)}},
        {QStringLiteral("&Edit"), {browser(B::undo), browser(B::redo), separator, browser(B::selectAll)}},
        {QStringLiteral("&View"),
         {browser(B::showThumbnails), browser(B::showFullView), separator, browser(B::toggleFilmstrip),
          browser(B::toggleInfoPanel), app(A::showLoadTimes), separator, app(A::fullScreen)}},
        {QStringLiteral("&Window"), {app(A::minimise), app(A::zoom)}},
        {QStringLiteral("&Help"),
         {app(A::reportBug), app(A::requestFeature), app(A::askQuestion), separator, app(A::website),
          app(A::privacy)}},
    };
    return menus;
}

QMenuBar* install(BrowserWindow* window, ApplicationActions& actions) {
    auto* bar = new QMenuBar(window);
    // The constructor adds the menus, so the size hint below is taken from a filled bar.
    new Follower(bar, window, actions);
    // The size the window was given is its content's: the bar comes on top of it.
    const QSize content = window->size();
    window->setMenuBar(bar);
    // Content of 1200 by 800 with a bar 24 high gives a window of 1200 by 824.
    window->resize(content.width(), content.height() + bar->sizeHint().height());
    // On the window as well, so that its sheets carry the application's keys (SheetQueue).
    actions.addTo(window);
    return bar;
}
}  // namespace MenuBar
