#pragma once
#include "app/Account.h"
#include "app/ImportWindows.h"
#include "app/LaunchOptions.h"
#include "app/QuitGuard.h"
#include "automation/BrowserAutomation.h"
#include "automation/ImportPreviewOptions.h"
#include "browser/BrowserOptions.h"
#include "browser/ViewMode.h"
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class ApplicationActions;
class BrowserWindowController;
class FeedbackWindowController;
class ImportPreviewStarter;
class QAction;
class QMessageBox;
class QWidget;
class SettingsWindowController;
class UpdatePrompts;
class Updater;

// The owner of every window of the program and its launch sequence. Browser windows and
// tabs each have one controller here, kept until their window or tab closes; the import
// window is kept by ImportWindows, and QuitGuard holds back a quit while work runs.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // `importPreview` is read only when `options` ask for the import preview.
    explicit AppDelegate(LaunchOptions options = {}, ImportPreviewOptions importPreview = {});
    ~AppDelegate() override;

    std::vector<std::unique_ptr<BrowserWindowController>> controllers;
    // The Settings window, made on first use and kept for good; the feedback form, kept
    // until a new one replaces it.
    std::unique_ptr<SettingsWindowController> settingsWindow;
    std::unique_ptr<FeedbackWindowController> feedbackWindow;
    // The software updater and its windows, made and started in an interactive run; an
    // automated run has none. Declared in this order so the updater goes first.
    std::unique_ptr<UpdatePrompts> updatePrompts;
    std::unique_ptr<Updater> updater;
    // The application's commands, made with the menu bar and shared by every window.
    ApplicationActions* applicationActions = nullptr;

    // The launch sequence, run once the event loop has started.
    void applicationDidFinishLaunching();
    void openFirstWindow();
    BrowserWindowController* makeBrowser(std::optional<QString> folder, ViewMode view);
    BrowserWindowController* newWindow();
    // A tab of the key browser window, or a window of its own with no browser key; none
    // (a beep) while the key browser window has a sheet up.
    BrowserWindowController* newWindowForTab();
    void openFolder(const QString& folder);
    void releaseCard(const QString& cardPath);
    // Brings the first visible browser window to the front (a second launch asks this).
    void raiseFrontWindow();
    // A card or folder handed to the program (the desktop's offer for a card put in, a later
    // launch): a camera card, or a folder on one, opens the import window on the card
    // whatever "importOnCardInsert" says, since the user chose it; any other folder is
    // brought forward in a browser window, made when none shows it.
    void openCardOrFolder(const QString& folder);
    // Commands of the menu bar and of the browser's tag-colour buttons.
    void showSettings();
    // Raises the open form, switched to `kind` with what was typed kept, else opens a new one.
    void showFeedback(Account::FeedbackKind kind);
    void reportBug() { showFeedback(Account::FeedbackKind::bug); }
    void requestFeature() { showFeedback(Account::FeedbackKind::feature); }
    void askQuestion() { showFeedback(Account::FeedbackKind::question); }
    // The website and its privacy page in the web browser.
    void openWebsite();
    void openPrivacy();
    // "Check for Updates…": checks now and shows the outcome, or brings forward the update
    // window already open. Does nothing in an automated run, where the item is disabled.
    void checkForUpdates();
    bool canCheckForUpdates() const { return updater != nullptr; }
    // "Show Load Times": flips the setting "showTimings" and the item's check with it.
    void toggleTimings(QAction* item);
    // "About Quillmoor": a small window with the version, raised when already open.
    void showAbout();

    // The import window and the cards that reach it; the quit guard.
    ImportWindows& importWindows() { return importWindows_; }
    QuitGuard& quitGuard() { return quitGuard_; }
    // The status of a run that `signal` asked to end, which otherwise ends with `status`: a
    // test run stopped before it was done says so and never ends with 0; other runs keep
    // their status.
    int statusAfterSignal(int signal, int status) const;

private:
    std::optional<QString> folderForNewWindow() const;
    BrowserWindowController* keyBrowser() const;
    void drop(BrowserWindowController* controller);
    void buildMenu();
    void startUpdater();
    // Lets the application's keys work in a window that has no menu bar.
    void offerCommands(QWidget* window) const;
    // What the launch asked of every browser, and which automated runs they take part in.
    BrowserOptions browserOptions() const;
    BrowserRuns browserRuns() const;

    const LaunchOptions options_;
    const ImportPreviewOptions importPreviewOptions_;
    // Declared before the import window's keeper: its folder goes after the window.
    std::unique_ptr<ImportPreviewStarter> importPreview_;
    ImportWindows importWindows_;
    QuitGuard quitGuard_{importWindows_};
    QPointer<QMessageBox> about_;
};
