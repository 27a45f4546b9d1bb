// The menu bar of the browser windows: every item with its key and where it goes, keys
// never shared, the browser items following the tab on show, and the application's
// commands reaching the delegate from any window.
#include "app/AppDelegate.h"
#include "app/ApplicationActions.h"
#include "app/FeedbackWindowController.h"
#include "app/SettingsWindowController.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "controls/SheetQueue.h"
#include "importwindow/ImportWindowController.h"
#include "library/MetadataLoader.h"
#include "library/Prefs.h"
#include "platform/SettingsStore.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <variant>

namespace {
using A = AppCommand;
using B = BrowserCommand;
using Target = std::variant<std::monostate, AppCommand, BrowserCommand>;  // none: a separator

// Stands in for the web browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

// A launch as an automated run opens: a browser window on a folder, no updater.
struct MenuBarTest : ::testing::Test {
    TestFolder folder;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override {
        delegate = std::make_unique<AppDelegate>(
            LaunchOptions::parse({"quillmoor", "--open", folder.path(), "--size", "1200x800"}));
        delegate->applicationDidFinishLaunching();
        ASSERT_EQ(delegate->controllers.size(), 1u);
        activate(first());
    }
    void TearDown() override {
        delegate->controllers.clear();
        QTest::qWait(10);
        MetadataLoader::shared().waitForIdle();
        delegate.reset();
    }
    BrowserWindowController* first() const { return delegate->controllers.front().get(); }
    QAction* app(A c) const { return delegate->applicationActions->action(c); }
    static void activate(BrowserWindowController* c) {
        c->showWindow();
        QApplication::setActiveWindow(c->window());
    }
    static QMenu* menu(BrowserWindow* window, const QString& title) {
        for (QAction* top : window->menuBar()->actions())
            if (top->text().remove('&') == title) return top->menu();
        return nullptr;
    }
    static QAction* item(BrowserWindow* window, const QString& menuTitle, const QString& title) {
        if (QMenu* m = menu(window, menuTitle))
            for (QAction* a : m->actions())
                if (a->text() == title) return a;
        return nullptr;
    }
    static QJsonObject settingsFile() {
        QFile f(SettingsStore::filePath(SettingsStore::appDomain));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};
}  // namespace

TEST_F(MenuBarTest, EveryItemWithItsKeyAndTarget) {
    const struct Row {
        const char* menu;
        const char* title;  // empty for a separator
        const char* key;
        Target target;
    } rows[] = {
        {"Quillmoor", "About Quillmoor", "", A::about},
        {"Quillmoor", "Check for Updates…", "", A::checkForUpdates},
        {"Quillmoor", "", "", {}},
        {"Quillmoor", "Settings…", "Ctrl+,", A::settings},
        {"Quillmoor", "", "", {}},
        {"Quillmoor", "Quit Quillmoor", "Ctrl+Q", A::quit},
        {"File", "New Window", "Ctrl+N", A::newWindow},
        {"File", "New Tab", "Ctrl+T", A::newTab},
        {"File", "Open Folder…", "Ctrl+O", B::openFolder},
        {"File", "Import from Card…", "Ctrl+Shift+I", A::importFromCard},
        {"File", "", "", {}},
        {"File", "Copy to…", "Ctrl+Shift+C", B::copyTo},
        {"File", "Move to…", "Ctrl+Shift+M", B::moveTo},
        {"File", "Rename…", "Ctrl+Shift+R", B::rename},
        {"File", "Show in File Manager", "Ctrl+R", B::showInFileManager},
        {"File", "Edit in…", "", B::editIn},
        {"File", "", "", {}},
        {"File", "Move to Bin", "Ctrl+Backspace", B::moveToBin},
        {"File", "", "", {}},
        {"File", "Close", "Ctrl+W", A::close},
        {"Edit", "Undo", "Ctrl+Z", B::undo},
        {"Edit", "Redo", "Ctrl+Shift+Z", B::redo},
        {"Edit", "", "", {}},
        {"Edit", "Select All", "Ctrl+A", B::selectAll},
        {"View", "Thumbnails", "Ctrl+1", B::showThumbnails},
        {"View", "Full View", "Ctrl+2", B::showFullView},
        {"View", "", "", {}},
        {"View", "Show or Hide Filmstrip", "Ctrl+Alt+F", B::toggleFilmstrip},
        {"View", "Show or Hide Info Panel", "Ctrl+Alt+I", B::toggleInfoPanel},
        {"View", "Show Load Times", "", A::showLoadTimes},
        {"View", "", "", {}},
        {"View", "Enter Full Screen", "F11", A::fullScreen},
        {"Window", "Minimise", "Ctrl+M", A::minimise},
        {"Window", "Zoom", "", A::zoom},
        {"Help", "Report a Bug…", "", A::reportBug},
        {"Help", "Request a Feature…", "", A::requestFeature},
        {"Help", "Ask a Question…", "", A::askQuestion},
        {"Help", "", "", {}},
        {"Help", "Quillmoor Website", "", A::website},
        {"Help", "Privacy", "", A::privacy},
    };
    BrowserWindow* window = first()->window();
    BrowserActions* browser = first()->browser->actions;
    QStringList menus;
    std::vector<std::pair<QString, QAction*>> items;
    for (QAction* top : window->menuBar()->actions()) {
        menus << top->text().remove('&');
        for (QAction* a : top->menu()->actions()) items.emplace_back(menus.back(), a);
    }
    EXPECT_EQ(menus, QStringList({"Quillmoor", "File", "Edit", "View", "Window", "Help"}));
    ASSERT_EQ(items.size(), std::size(rows));
    for (size_t i = 0; i < items.size(); ++i) {
        const Row& row = rows[i];
        const auto& [menuTitle, a] = items[i];
        SCOPED_TRACE(std::string(row.menu) + " / " + row.title);
        EXPECT_EQ(menuTitle, row.menu);
        EXPECT_EQ(a->isSeparator(), row.target.index() == 0);
        if (a->isSeparator()) continue;
        EXPECT_EQ(a->text(), row.title);
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), row.key);
        if (auto c = std::get_if<AppCommand>(&row.target)) {
            EXPECT_EQ(a, app(*c));  // the delegate's, shared by every window
            EXPECT_EQ(a->shortcutContext(), Qt::ApplicationShortcut);
        } else {
            EXPECT_EQ(a, browser->action(std::get<BrowserCommand>(row.target)));  // this tab's browser
        }
    }
}

TEST_F(MenuBarTest, NoTwoActionsShareAKey) {
    // The menus, the application's commands and every command of a browser.
    std::map<QString, QString> taken;
    QList<QAction*> all = delegate->applicationActions->all() + first()->browser->actions->all();
    for (QAction* top : first()->window()->menuBar()->actions()) all += top->menu()->actions();
    for (QAction* a : all)
        for (const QKeySequence& key : a->shortcuts()) {
            const QString text = key.toString(QKeySequence::PortableText);
            const auto [at, fresh] = taken.emplace(text, a->text());
            EXPECT_TRUE(fresh || at->second == a->text()) << text.toStdString() << " is both " << at->second.toStdString()
                                                          << " and " << a->text().toStdString();
        }
    EXPECT_GE(taken.size(), 20u);
}

TEST_F(MenuBarTest, BrowserItemsFollowTheTabOnShowAndCloseTakesOnlyTheTab) {
    BrowserWindow* window = first()->window();
    app(A::newTab)->trigger();
    ASSERT_EQ(delegate->controllers.size(), 2u);
    BrowserWindowController* tab = delegate->controllers.back().get();
    ASSERT_EQ(tab->window(), window);
    EXPECT_EQ(tab->browser->state->folder(), folder.path());  // the key browser's folder
    EXPECT_EQ(item(window, "File", "Open Folder…"), tab->browser->actions->action(B::openFolder));
    EXPECT_EQ(item(window, "Edit", "Select All"), tab->browser->actions->action(B::selectAll));

    window->setCurrent(first());
    EXPECT_EQ(item(window, "File", "Open Folder…"), first()->browser->actions->action(B::openFolder));
    // Only the tab on show has its keys in the menus: one Ctrl+O in the window.
    int openFolders = 0;
    for (QAction* a : menu(window, "File")->actions()) openFolders += a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(openFolders, 1);

    // New Window is a window of its own with a menu bar of its own and the same commands.
    app(A::newWindow)->trigger();
    BrowserWindowController* other = delegate->controllers.back().get();
    ASSERT_NE(other->window(), window);
    EXPECT_EQ(item(other->window(), "File", "New Tab"), app(A::newTab));
    EXPECT_EQ(item(other->window(), "File", "Open Folder…"), other->browser->actions->action(B::openFolder));

    activate(first());
    app(A::close)->trigger();  // the tab on show, not the window
    QTest::qWait(10);
    EXPECT_EQ(delegate->controllers.size(), 2u);
    EXPECT_EQ(window->controllers(), QList<BrowserWindowController*>{tab});
    EXPECT_EQ(item(window, "File", "Open Folder…"), tab->browser->actions->action(B::openFolder));
}

TEST_F(MenuBarTest, ShowLoadTimesChosenTwiceIsOffAgainInTheSettingsFile) {
    QAction* timings = item(first()->window(), "View", "Show Load Times");
    ASSERT_TRUE(timings && timings->isCheckable());
    EXPECT_FALSE(timings->isChecked());
    timings->trigger();
    EXPECT_TRUE(timings->isChecked());
    EXPECT_EQ(settingsFile().value("showTimings"), QJsonValue(true));
    timings->trigger();
    EXPECT_FALSE(timings->isChecked());
    EXPECT_EQ(settingsFile().value("showTimings"), QJsonValue(false));
}

TEST_F(MenuBarTest, ApplicationCommandsReachTheDelegateFromAnyWindow) {
    // An automated run has no updater: nothing to check with.
    EXPECT_FALSE(app(A::checkForUpdates)->isEnabled());

    app(A::settings)->trigger();
    ASSERT_TRUE(delegate->settingsWindow && delegate->settingsWindow->window()->isVisible());
    // Settings has no menu bar, but the application's keys work there too.
    EXPECT_TRUE(delegate->settingsWindow->window()->actions().contains(app(A::newWindow)));

    app(A::askQuestion)->trigger();
    ASSERT_TRUE(delegate->feedbackWindow && delegate->feedbackWindow->window()->isVisible());
    EXPECT_EQ(delegate->feedbackWindow->kind(), Account::FeedbackKind::question);
    EXPECT_TRUE(delegate->feedbackWindow->window()->actions().contains(app(A::close)));
    app(A::reportBug)->trigger();
    EXPECT_EQ(delegate->feedbackWindow->kind(), Account::FeedbackKind::bug);

    UrlCatcher opened;
    // Another test of this program may have pointed the website at a local server.
    for (const char* scheme : {"https", "http"}) QDesktopServices::setUrlHandler(scheme, &opened, "open");
    app(A::website)->trigger();
    app(A::privacy)->trigger();
    for (const char* scheme : {"https", "http"}) QDesktopServices::unsetUrlHandler(scheme);
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_TRUE(opened.urls[1].path().endsWith("privacy"));

    FakeVolumes none;
    app(A::importFromCard)->trigger();
    ASSERT_TRUE(delegate->importWindows().window() && delegate->importWindows().window()->window()->isVisible());
    EXPECT_FALSE(delegate->importWindows().window()->source());
    EXPECT_TRUE(delegate->importWindows().window()->window()->actions().contains(app(A::newTab)));

    // With the import window key, New Tab opens a browser in a window of its own.
    QApplication::setActiveWindow(delegate->importWindows().window()->window());
    app(A::newTab)->trigger();
    EXPECT_NE(delegate->controllers.back()->window(), first()->window());
    // Close acts on the window in front, whatever kind it is.
    QApplication::setActiveWindow(delegate->importWindows().window()->window());
    app(A::close)->trigger();
    EXPECT_FALSE(delegate->importWindows().window()->window()->isVisible());

    app(A::about)->trigger();
    app(A::about)->trigger();  // the same window again
    int abouts = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "About Quillmoor") {
            ++abouts;
            EXPECT_FALSE(w->isModal());  // never in the way of the other windows
            w->close();
        }
    EXPECT_EQ(abouts, 1);
}

TEST_F(MenuBarTest, EditInNamesTheApplicationAsTheFileMenuOpens) {
    TestFolder apps;
    const QString viewer = apps.write("viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %F\n");
    Prefs::shared().setEditorApp(viewer);
    QAction* edit = first()->browser->actions->action(B::editIn);
    QMenu* file = menu(first()->window(), "File");
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(edit->text(), "Edit in Viewer");
    // Removed from disk, with no setting changed: the next opening says so.
    QFile::remove(viewer);
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(edit->text(), "Edit in…");
    Prefs::shared().setEditorApp(std::nullopt);
}

// While a sheet covers a browser window, the program's own commands answer their keys in
// the sheet; the window's commands and the browser's photo keys wait until it has gone.
TEST_F(MenuBarTest, WithASheetUpTheProgramsKeysWorkAndTheWindowsWait) {
    BrowserWindow* window = first()->window();
    auto* sheet = new QDialog;
    window->sheets()->present(sheet);
    ASSERT_TRUE(sheet->isVisible());
    QSignalSpy photoKeys(first()->browser->actions->action(B::toggleInfoPanel), &QAction::triggered);
    QSignalSpy selectAll(first()->browser->actions->action(B::selectAll), &QAction::triggered);
    auto press = [sheet](Qt::Key key, Qt::KeyboardModifiers mods) {
        QApplication::setActiveWindow(sheet);
        QTest::keyClick(sheet, key, mods);
    };

    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(delegate->settingsWindow);
    EXPECT_TRUE(delegate->settingsWindow->window()->isVisible());
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(delegate->controllers.size(), 2u);
    EXPECT_NE(delegate->controllers.back()->window(), window);
    EXPECT_EQ(delegate->controllers.back()->browser->state->folder(), folder.path());  // the one under the sheet
    press(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(photoKeys.count() + selectAll.count(), 0);
    // Close and New Tab leave the window under the sheet as it is.
    press(Qt::Key_T, Qt::ControlModifier);
    press(Qt::Key_W, Qt::ControlModifier);
    QTest::qWait(10);
    EXPECT_EQ(delegate->controllers.size(), 2u);
    EXPECT_EQ(window->controllers().size(), 1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(window->isVisible());

    sheet->reject();
    QTest::qWait(10);
    activate(first());
    QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(photoKeys.count(), 1);  // the keys are back with the sheet gone
}

#include "MenuBarTest.moc"
