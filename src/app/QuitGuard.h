#pragma once
#include <QObject>
#include <functional>

class ImportWindows;
class QMessageBox;
class QPushButton;
class QSessionManager;

// The quit guard: true when the program may quit now. While an import, a copy or a move
// runs it asks whether to stop; "Stop and Quit" quits once the work has stopped, so no copy
// is ever cut short. It sees every request to quit the application and the session
// manager's request when the session ends (logging out). Main thread only.
class QuitGuard : public QObject {
    Q_OBJECT
public:
    explicit QuitGuard(ImportWindows& imports);

    // Asks the question when work runs, and then returns false (the quit waits).
    bool applicationShouldTerminate();
    // The same guard when the session ends: false keeps the session going. `canAsk` says
    // whether the session manager lets the program ask; without it, and after "Stop and
    // Quit", the import is stopped and this returns once it has ended.
    bool mayEndSession(bool canAsk);
    // Quits as the system asks a program to end (SIGTERM, SIGINT), without a question: an
    // import stops as Stop stops it, copies and moves finish the file in hand, then it quits.
    void stopAndQuit();
    // How the guard lets a held-back quit go ahead (tests replace it).
    std::function<void()> quit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitData(QSessionManager& manager);
    // The question while browsers copy or move photos.
    bool mayQuitDuringTransfers();
    // Asks whether to stop the work under way and quit; "Stop and Quit" runs `stopThenQuit`,
    // the other button (`keep`, the default) changes nothing. One question at a time.
    void askToStopAndQuit(const QString& text, const QString& informative, const QString& keep,
                          std::function<void()> stopThenQuit);
    // What "Stop and Quit" does: stops the import or the copies and moves, and quits once
    // they have ended, at once when they already have.
    void stopImportThenQuit();
    void stopTransfersThenQuit();
    // That question, made but not shown: `keep` is the default and the Escape button, and
    // `*stop` is set to the "Stop and Quit" button.
    static QMessageBox* stopQuestion(const QString& text, const QString& informative, const QString& keep,
                                     QPushButton** stop);

    ImportWindows& imports_;
    bool askingToQuit_ = false;
};
