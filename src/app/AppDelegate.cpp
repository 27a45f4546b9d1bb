/*
 * Starts the program in the mode its launch options ask for, then opens, finds and closes its
 * windows. The `controllers` list owns the browser controllers: makeBrowser adds to it, a closing
 * browser is taken out by drop, and the folder commands search it for a window to reuse before
 * making another. Import windows reach back through callbacks given in the constructor, while
 * settings and feedback windows are made when first asked for. The shared actions must exist
 * before a window is made, because windows made earlier get no menu bar or commands.
 */
#include "app/AppDelegate.h"
#include "app/ApplicationActions.h"
#include "app/FeedbackWindowController.h"
#include "app/MenuBar.h"
#include "app/SettingsWindowController.h"
#include "app/UpdatePrompts.h"
#include "automation/BrowserAutomation.h"
#include "automation/ImportPreviewStarter.h"
#include "automation/UITest.h"
#include "automation/WindowPreviews.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "controls/SheetQueue.h"
#include "imaging/ImagePipeline.h"
#include "importwindow/ImportWindowController.h"
#include "library/Prefs.h"
#include "platform/update/ProgramVersion.h"
#include "platform/update/Updater.h"
#include "selftest/UpdateTest.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <algorithm>

namespace {
std::optional<QString> picturesFolder() {
    const QStringList found = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

// The folder is the card's mount point or lies below it. Compared by whole path components,
// so a card at /media/CARD leaves a browser on /media/CARD2 alone.
bool isInside(const QString& folder, const QString& card) {
    // Only the folder is cleaned here, so the card must arrive clean: "/media/CARD/" would be
    // compared as "/media/CARD//" and match nothing below it.
    const QString path = QDir::cleanPath(folder);
    // The root needs its own case, since adding a slash gives "//", which a cleaned path such as
    // "/home" does not start with.
    if (card == QLatin1String("/")) return true;
    return path == card || path.startsWith(card + QLatin1Char('/'));
}
}  // namespace

// The import windows use these three callbacks to show a folder, to get browsers off a card and to
// add the shared commands to a window. They capture `this`, so they must not be called once this
// object has gone.
AppDelegate::AppDelegate(LaunchOptions options, ImportPreviewOptions importPreview)
    : options_(std::move(options)),
      importPreviewOptions_(std::move(importPreview)),
      importWindows_({[this](const QString& folder) { openFolder(folder); },
                      [this](const QString& card) { releaseCard(card); },
                      [this](QWidget* window) { offerCommands(window); }}) {}

// Defined here, where the included headers make the types held by unique_ptr complete, as deleting
// them requires.
AppDelegate::~AppDelegate() = default;

// A running test decides its own exit status when a signal stops it, the update test being asked
// first. In an ordinary run the given status passes through unchanged.
int AppDelegate::statusAfterSignal(int signal, int status) const {
    if (options_.updateTest) return UpdateTest::shared().stoppedBySignal(signal);
    if (options_.runsUITest()) return UITest::stoppedBySignal(signal);
    return status;
}

void AppDelegate::applicationDidFinishLaunching() {
    // The dark appearance is set on the application before this runs (main).
    if (options_.updateTest) {
        UpdateTest::shared().start();
        return;
    }
    // In an automated run `updater` stays null, which checkForUpdates allows for, and cards are
    // not watched.
    if (!options_.automated) startUpdater();
    // Must come before the first window: makeBrowser and offerCommands quietly skip their work
    // while applicationActions is null.
    buildMenu();
    if (!options_.automated) importWindows_.watchCards();
    // The three previews are tried in this order and each returns, so at most one is shown and no
    // browser window opens with it.
    if (options_.importPreview) {
        importPreview_ = std::make_unique<ImportPreviewStarter>(importPreviewOptions_);
        importWindows_.adopt(importPreview_->makeWindow());
        importWindows_.window()->showWindow();
        ImportPreviewStarter::shown(*importWindows_.window());
        return;
    }
    if (options_.feedbackPreview) {
        // Creates feedbackWindow, which the next line dereferences; the settings preview below
        // relies on showSettings in the same way.
        showFeedback(Account::FeedbackKind::bug);
        WindowPreviews::feedbackShown(*feedbackWindow->window());
        return;
    }
    if (options_.settingsPreview) {
        showSettings();
        WindowPreviews::settingsShown(*settingsWindow->window());
        return;
    }
    openFirstWindow();
}

void AppDelegate::startUpdater() {
    // Made first because the updater is handed a raw pointer to the prompts.
    updatePrompts = std::make_unique<UpdatePrompts>();
    updater = std::make_unique<Updater>(nullptr, updatePrompts.get());
    // A copy that cannot update itself says why when the user asks (checkForUpdates).
    updater->start();
}

void AppDelegate::checkForUpdates() {
    if (!updater) return;
    // A check or update already under way has its prompt brought forward, so asking twice does not
    // start a second one.
    if (updater->busy()) updatePrompts->raise();
    else updater->checkForUpdates();
}

void AppDelegate::buildMenu() {
    // Browser windows get their menu bars as they are made (makeBrowser).
    if (!applicationActions) applicationActions = new ApplicationActions(*this);
    // The action starts with the saved setting, so its tick is right before toggleTimings is first
    // used.
    applicationActions->action(AppCommand::showLoadTimes)->setChecked(Prefs::shared().showTimings());
}

void AppDelegate::offerCommands(QWidget* window) const {
    if (applicationActions) applicationActions->addTo(window);
}

void AppDelegate::toggleTimings(QAction* item) {
    Prefs& prefs = Prefs::shared();
    prefs.setShowTimings(!prefs.showTimings());
    // Read back from the preferences after the change, so the tick follows the stored value. The
    // item may be null when the toggle does not come from a menu item.
    if (item) item->setChecked(prefs.showTimings());
}

void AppDelegate::showAbout() {
    if (!about_) {
        about_ = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Quillmoor"),
                                 QStringLiteral("Quillmoor %1").arg(ProgramVersion::display()), QMessageBox::Ok);
        about_->setInformativeText(QStringLiteral(
            "Browse a shoot, tag photos with colours, and import camera cards with every copy checked."));
        about_->setIconPixmap(QIcon(QStringLiteral(":/icons/quillmoor.svg")).pixmap(64, 64));
        // Closing the box deletes it, so about_ has to read as null afterwards for the next call
        // to build a new one; a plain pointer would dangle.
        about_->setAttribute(Qt::WA_DeleteOnClose);
        about_->setModal(false);
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

BrowserOptions AppDelegate::browserOptions() const { return {.homeInLocations = !options_.demo}; }

BrowserRuns AppDelegate::browserRuns() const {
    return {.uiTest = options_.uiTest, .renamePreview = options_.renamePreview, .layoutReport = options_.debugLayout};
}

void AppDelegate::openFirstWindow() {
    // A card given at launch opens the import window over the first window, as a card put
    // in afterwards would; any other folder given is the first window's.
    std::optional<ImportSource> card;
    if (options_.cardOrFolder) card = ImportWindows::cardHolding(*options_.cardOrFolder);
    // The first window's folder is the explicit one, then the launch argument if it is no card,
    // then the last folder used, then the pictures folder. Launched with a card and no explicit
    // folder, the browser shows the last folder and the card appears only in the import window.
    // With none of them the browser is made without a folder.
    std::optional<QString> folder = options_.folder;
    if (!folder && !card) folder = options_.cardOrFolder;
    if (!folder) folder = Prefs::shared().lastFolder();
    if (!folder) folder = picturesFolder();
    BrowserWindowController* first = makeBrowser(folder, options_.view);
    BrowserAutomation::attachFirst(*first->browser, browserRuns());
    first->showWindow();
    // Comes after showWindow so that the import window opens over a browser already on screen.
    if (card) importWindows_.show(std::move(card));
}

// Makes a browser, wires it up and leaves showing it to the caller, who may first join it to
// another window as a tab. The returned pointer does not own: `controllers` does, and the pointer
// is good only until the browser closes and drop lets it go.
BrowserWindowController* AppDelegate::makeBrowser(std::optional<QString> folder, ViewMode view) {
    auto controller = std::make_unique<BrowserWindowController>(std::move(folder), view, options_.size,
                                                                browserOptions());
    BrowserWindowController* made = controller.get();
    BrowserAutomation::attach(*made->browser, browserRuns());
    if (applicationActions) MenuBar::install(made->window(), *applicationActions);
    controllers.push_back(std::move(controller));
    // The browser callbacks below are plain functions that Qt does not disconnect, so they hold a
    // guarded pointer and do nothing once the delegate has gone.
    QPointer<AppDelegate> self(this);
    connect(made, &BrowserWindowController::willClose, this, [self](BrowserWindowController* closing) {
        if (self) self->drop(closing);
    });
    made->browser->onEditColours = [self] {
        if (self) self->showSettings();
    };
    made->browser->onOpenInNewTab = [self, made](const QString& folderPath) {
        if (!self) return;
        BrowserWindowController* tab = self->makeBrowser(folderPath, ViewMode::grid);
        // Joined before it is shown, so that the new browser appears as a tab and not for a moment
        // as a window of its own.
        tab->joinWindow(made->window(), made);
        tab->showWindow();
    };
    return made;
}

void AppDelegate::drop(BrowserWindowController* controller) {
    // Deleting later: the close is still being delivered to this controller's window.
    auto it = std::find_if(controllers.begin(), controllers.end(),
                           [controller](const auto& c) { return c.get() == controller; });
    if (it == controllers.end()) return;
    // Releasing first leaves an empty unique_ptr for erase to destroy. Were it still the owner,
    // erase would delete the controller at once, in the middle of its own willClose signal.
    it->release()->deleteLater();
    controllers.erase(it);
}

BrowserWindowController* AppDelegate::keyBrowser() const {
    QWidget* active = QApplication::activeWindow();
    // With a sheet up, the browser is the one in the window under it.
    if (SheetQueue::isSheet(active)) active = active->parentWidget()->window();
    // The cast gives null when no window is active or the active one is, say, the settings window,
    // so callers must expect no browser.
    auto* window = qobject_cast<BrowserWindow*>(active);
    return window ? window->currentController() : nullptr;
}

// With a browser on "/photos/June" in front, a new window opens there too. From the settings
// window, or a browser without a folder, the last folder is used, and the result is empty if there
// is none.
std::optional<QString> AppDelegate::folderForNewWindow() const {
    if (BrowserWindowController* key = keyBrowser())
        if (key->browser->state->folder()) return key->browser->state->folder();
    return Prefs::shared().lastFolder();
}

BrowserWindowController* AppDelegate::newWindow() {
    BrowserWindowController* made = makeBrowser(folderForNewWindow(), ViewMode::grid);
    made->showWindow();
    return made;
}

// Gives null when a sheet blocks the new tab, so a caller must check the result before using it.
BrowserWindowController* AppDelegate::newWindowForTab() {
    BrowserWindowController* key = keyBrowser();
    // A window with a sheet up takes no new tab until the sheet has gone.
    if (key && key->window()->sheets()->isShowing()) {
        QApplication::beep();
        return nullptr;
    }
    BrowserWindowController* made = makeBrowser(folderForNewWindow(), ViewMode::grid);
    // Only browser windows hold browser tabs; with another window key (or none) the new
    // browser opens in a window of its own.
    if (key) made->joinWindow(key->window(), key);
    made->showWindow();
    return made;
}

// Reuses the first browser, in order of making, whose window is on screen and not minimised, and
// replaces the folder it shows. Only when there is none does a new window open.
void AppDelegate::openFolder(const QString& folder) {
    for (const auto& c : controllers) {
        BrowserWindow* window = c->window();
        if (window && window->isVisible() && !window->isMinimized()) {
            c->browser->load(folder);
            c->showWindow();
            return;
        }
    }
    makeBrowser(folder, ViewMode::grid)->showWindow();
}

void AppDelegate::releaseCard(const QString& cardPath) {
    ImagePipeline::shared().cancelThumbnails();  // no decode may be left reading from the card
    // Cleaned here because isInside expects the card's path without a closing slash.
    const QString card = QDir::cleanPath(cardPath);
    for (const auto& c : controllers) {
        // Browsers without a folder, or showing one elsewhere, are left alone. One on
        // "/media/CARD/DCIM" moves to the main import folder when card "/media/CARD" is released,
        // or to the pictures folder if none is set.
        const auto& folder = c->browser->state->folder();
        if (!folder || !isInside(*folder, card)) continue;
        std::optional<QString> next = Prefs::shared().importMain();
        if (!next) next = picturesFolder();
        // Loading must not open or close a browser before it returns, since that would change
        // `controllers` while this loop walks it.
        if (next) c->browser->load(*next);
    }
}

void AppDelegate::openCardOrFolder(const QString& folder) {
    if (auto card = ImportWindows::cardHolding(folder)) {
        importWindows_.show(std::move(card));
        return;
    }
    // Both sides are cleaned before comparing, so "/photos/June/" finds a browser already on
    // "/photos/June".
    const QString wanted = QDir::cleanPath(folder);
    for (const auto& c : controllers) {
        const auto& shown = c->browser->state->folder();
        if (shown && QDir::cleanPath(*shown) == wanted && c->window() && c->window()->isVisible()) {
            // A minimised window still counts as visible to Qt, so it is found here and must be
            // restored. Clearing just this bit keeps a maximised or full-screen window in that
            // state.
            c->window()->setWindowState(c->window()->windowState() & ~Qt::WindowMinimized);
            c->showWindow();
            return;
        }
    }
    makeBrowser(wanted, ViewMode::grid)->showWindow();
}

void AppDelegate::raiseFrontWindow() {
    // Takes the first visible window in order of making; with no visible browser window nothing
    // happens.
    for (const auto& c : controllers) {
        if (c->window() && c->window()->isVisible()) {
            c->window()->showNormal();
            c->window()->raise();
            c->window()->activateWindow();
            return;
        }
    }
}

void AppDelegate::showSettings() {
    // Made once and kept, so later calls bring back the same window and the commands are added to
    // it a single time.
    if (!settingsWindow) {
        settingsWindow = std::make_unique<SettingsWindowController>();
        offerCommands(settingsWindow->window());
    }
    QWidget* window = settingsWindow->window();
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::showFeedback(Account::FeedbackKind kind) {
    // An open form stays and only changes its kind. One that has been closed is replaced by a new
    // controller, so the form starts afresh.
    if (feedbackWindow && feedbackWindow->window()->isVisible()) feedbackWindow->selectKind(kind);
    else {
        feedbackWindow = std::make_unique<FeedbackWindowController>(kind);
        offerCommands(feedbackWindow->window());
    }
    feedbackWindow->present();
}

void AppDelegate::openWebsite() { QDesktopServices::openUrl(Account::site()); }

void AppDelegate::openPrivacy() {
    // Joined through appendingPath, so a base address with or without a closing slash leads to the
    // same page.
    QDesktopServices::openUrl(Account::appendingPath(Account::site(), QStringLiteral("privacy")));
}
