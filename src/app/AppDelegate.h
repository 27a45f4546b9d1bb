#pragma once
#include "app/Account.h"
#include "app/LaunchOptions.h"
#include "automation/BrowserAutomation.h"
#include "browser/BrowserOptions.h"
#include "browser/ViewMode.h"
#include "import/ImportModel.h"
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ApplicationActions;
class BrowserWindowController;
class FeedbackWindowController;
class ImportWindowController;
class QAction;
class QMessageBox;
class QPushButton;
class QSessionManager;
class QTemporaryDir;
class QWidget;
class SettingsWindowController;
class UpdatePrompts;
class Updater;

// The owner of every window of the program and its launch sequence. Browser windows and
// tabs each have one controller here, kept until their window or tab closes.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QStringList arguments);
    ~AppDelegate() override;

    std::vector<std::unique_ptr<BrowserWindowController>> controllers;
    // The Settings window, made on first use and kept for good; the feedback form, kept
    // until a new one replaces it.
    std::unique_ptr<SettingsWindowController> settingsWindow;
    std::unique_ptr<FeedbackWindowController> feedbackWindow;
    // The import window, kept while it is visible and never replaced while it imports.
    std::unique_ptr<ImportWindowController> importWindow;
    std::optional<QSizeF> launchSize;
    // For every browser, set with the first.
    BrowserOptions browserOptions;
    BrowserRuns browserRuns;
    // The software updater and its windows, made and started in an interactive run; an
    // automated run has none. Declared in this order so the updater goes first.
    std::unique_ptr<UpdatePrompts> updatePrompts;
    std::unique_ptr<Updater> updater;
    // The application's commands, made with the menu bar and shared by every window.
    ApplicationActions* applicationActions = nullptr;

    // The launch sequence, run once the event loop has started.
    void applicationDidFinishLaunching();
    void openFirstWindow(const LaunchOptions& options);
    BrowserWindowController* makeBrowser(std::optional<QString> folder, ViewMode view);
    BrowserWindowController* newWindow();
    // A tab of the key browser window, or a window of its own with no browser key; none
    // (a beep) while the key browser window has a sheet up.
    BrowserWindowController* newWindowForTab();
    void openFolder(const QString& folder);
    void releaseCard(const QString& cardPath);
    // Brings the first visible browser window to the front (a second launch asks this).
    void raiseFrontWindow();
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

    // The import window: opened, brought to the front, or given a new source while it
    // is idle (a running import keeps its source).
    void showImportWindow(std::optional<ImportSource> source);
    // "Import from Card…": the window with the first card mounted, or with none.
    void importFromCard();
    // "--import-preview": the import window alone, driven by the command line.
    void showImportPreview();
    // Follows the volumes mounted and unmounted from now on (MountWatcher::shared).
    void watchCards();
    // Card watching reports each mount and unmount here, with the volume's mount point.
    void volumeMounted(const QString& root);
    void volumeUnmounted(const std::optional<QString>& root);
    // The quit guard: true when the program may quit now. While an import, a copy or a
    // move runs it asks whether to stop; "Stop and Quit" quits once it has stopped.
    bool applicationShouldTerminate();
    // The same guard when the session ends (logging out): false keeps the session going.
    // `canAsk` says whether the session manager lets the program ask; without it, and
    // after "Stop and Quit", the import is stopped and this returns once it has ended.
    bool mayEndSession(bool canAsk);
    // Quits as the system asks a program to end (SIGTERM, SIGINT), without a question: an
    // import stops as Stop stops it, copies and moves finish the file in hand, then it quits.
    void stopAndQuit();
    // How the guard lets a held-back quit go ahead (tests replace it).
    std::function<void()> quit;
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    bool automated() const { return automated_; }
    bool cardWatching() const { return cardWatching_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QString> folderForNewWindow() const;
    BrowserWindowController* keyBrowser() const;
    void drop(BrowserWindowController* controller);
    void buildMenu();
    void startUpdater();
    void commitData(QSessionManager& manager);
    // Lets the application's keys work in a window that has no menu bar.
    void offerCommands(QWidget* window) const;

    void adoptImportWindow(std::unique_ptr<ImportWindowController> controller);
    // The quit guard's question while browsers copy or move photos (AppDelegateTransfers.cpp).
    bool mayQuitDuringTransfers();
    // Asks whether to stop the work under way and quit; "Stop and Quit" runs `stopThenQuit`,
    // the other button (`keep`, the default) changes nothing. One question at a time.
    void askToStopAndQuit(const QString& text, const QString& informative, const QString& keep,
                          std::function<void()> stopThenQuit);
    // That question, made but not shown: `keep` is the default and the Escape button, and
    // `*stop` is set to the "Stop and Quit" button.
    // What "Stop and Quit" does: stops the import or the copies and moves, and quits once
    // they have ended, at once when they already have.
    void stopImportThenQuit();
    void stopTransfersThenQuit();
    static QMessageBox* stopQuestion(const QString& text, const QString& informative, const QString& keep,
                                     QPushButton** stop);

    QStringList arguments_;
    std::unique_ptr<QTemporaryDir> previewHistory_;
    QPointer<QMessageBox> about_;
    bool askingToQuit_ = false;
    bool automated_ = false;
    bool cardWatching_ = false;
};
