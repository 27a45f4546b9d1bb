// The shell's side of the import window: opening it, cards mounted and unmounted, and the
// quit guard.
#include "app/AppDelegate.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "import/Cards.h"
#include "importwindow/ImportWindowController.h"
#include "library/MetadataLoader.h"
#include "library/Prefs.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using Phase = ImportWindowController::Phase;

namespace {
struct Hookup : ::testing::Test {
    TestFolder dir;
    FakeVolumes fake;
    AppDelegate delegate;
    ImportSource card, other;
    int quits = 0;

    void SetUp() override {
        Cards::forgetAll();
        for (const char* name : {"card", "other"})
            for (int n = 1; n <= 3; ++n) dir.write(QString("%1/DCIM/100TEST/IMG_%2.JPG").arg(name).arg(n), QByteArray(40000, 'x'));
        fake.add(dir.file("card"), "EOS_DIGITAL", QString("C-1"));
        fake.add(dir.file("other"), "OTHER", QString("C-2"));
        card = *Cards::source(dir.file("card"));
        other = *Cards::source(dir.file("other"));
        Prefs::shared().setImportMain(dir.file("main"));
        Prefs::shared().setImportOnCardInsert(true);
        delegate.quitGuard().quit = [this] { ++quits; };
    }
    void TearDown() override {
        // An import left running would write its history once the test's folder is gone.
        if (ImportWindowController* w = delegate.importWindows().window(); w && w->phase() == Phase::importing) {
            w->stopImport();
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->phase() == Phase::done; }, 10000));
        }
        Cards::forgetAll();
    }
    // An import window that imports slowly, as the preview does.
    ImportWindowController& importing(double slow = 0.3) {
        ImportWindowController::Preview p;
        p.main = dir.file("main");
        p.folder = QString("Shoot");
        p.start = true;
        p.slow = slow;
        p.historyFolder = dir.file("history");
        delegate.importWindows().adopt(std::make_unique<ImportWindowController>(card, p));
        delegate.importWindows().window()->showWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate.importWindows().window()->state().ledger().empty(); }, 10000));
        return *delegate.importWindows().window();
    }
    static QMessageBox* quitQuestion() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == "An import is running")
                return box;
        return nullptr;
    }
    static void press(QMessageBox* box, const QString& button) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) b->click();
    }
    bool askToQuit() {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        return quitQuestion() != nullptr;
    }
};
}  // namespace

TEST_F(Hookup, TheWindowIsOpenedRaisedOrRetargetedButNeverReplacedWhileImporting) {
    delegate.importWindows().show(card);
    ImportWindowController* first = delegate.importWindows().window();
    ASSERT_TRUE(first && first->window()->isVisible());
    EXPECT_TRUE(first->onOpenFolder && first->onReleaseCard);
    delegate.importWindows().show(std::nullopt);  // no source: the window keeps its own
    EXPECT_EQ(first->source(), card);
    delegate.importWindows().show(other);
    EXPECT_EQ(delegate.importWindows().window(), first);
    EXPECT_EQ(first->source(), other);

    first->window()->close();  // idle: closes; the next request makes a new window
    delegate.importWindows().showFirstCard();
    EXPECT_NE(delegate.importWindows().window(), first);
    EXPECT_EQ(delegate.importWindows().window()->source(), card);  // the first card mounted

    ImportWindowController& busy = importing();
    busy.window()->hide();  // even out of sight, a running import keeps its window
    delegate.importWindows().show(other);
    EXPECT_EQ(delegate.importWindows().window(), &busy);
    EXPECT_EQ(busy.source(), card);
    EXPECT_TRUE(busy.window()->isVisible());
}

// The desktop's offer for a card put in, or a later launch, hands a card or folder over: a
// card, or a folder on one, opens the import window on the card even with the setting off
// (the user chose it); an import that runs keeps its card; any other folder is shown in a
// browser window, one per folder.
TEST_F(Hookup, ACardOrFolderHandedOver) {
    Prefs::shared().setImportOnCardInsert(false);
    ImportWindows& imports = delegate.importWindows();
    delegate.openCardOrFolder(dir.file("card/DCIM/100TEST"));
    ASSERT_TRUE(imports.window() && imports.window()->window()->isVisible());
    EXPECT_EQ(imports.window()->source(), card);
    delegate.openCardOrFolder(dir.file("other"));
    EXPECT_EQ(imports.window()->source(), other);
    EXPECT_TRUE(delegate.controllers.empty());

    const QString shoot = dir.mkdir("shoot");
    delegate.openCardOrFolder(shoot);
    ASSERT_EQ(delegate.controllers.size(), 1u);
    EXPECT_EQ(delegate.controllers[0]->browser->state->folder(), shoot);
    EXPECT_TRUE(delegate.controllers[0]->window()->isVisible());
    delegate.openCardOrFolder(shoot + "/");  // shown already: brought forward
    EXPECT_EQ(delegate.controllers.size(), 1u);
    delegate.openCardOrFolder(dir.mkdir("more"));
    ASSERT_EQ(delegate.controllers.size(), 2u);
    EXPECT_EQ(delegate.controllers[0]->browser->state->folder(), shoot);
    EXPECT_EQ(imports.window()->source(), other);

    ImportWindowController& busy = importing();
    delegate.openCardOrFolder(dir.file("other"));
    EXPECT_EQ(imports.window(), &busy);
    EXPECT_EQ(busy.source(), card);
    busy.stopImport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.phase() == Phase::done; }, 10000));
    delegate.controllers.clear();
    MetadataLoader::shared().waitForIdle();
}

// Started with a card, the program opens the import window on it over its first window,
// which shows what it would without one; started with another folder, the first window
// shows that folder.
TEST_F(Hookup, ACardOrFolderGivenAtLaunch) {
    Prefs::shared().setImportOnCardInsert(false);
    const QString shoot = dir.mkdir("shoot");
    Prefs::shared().setLastFolder(shoot);
    for (const QString& given : {dir.file("card"), dir.mkdir("elsewhere")}) {
        SCOPED_TRACE(given.toStdString());
        const bool isCard = given == dir.file("card");
        LaunchOptions options;
        options.cardOrFolder = given;
        AppDelegate launched(options);
        launched.openFirstWindow();
        ASSERT_EQ(launched.controllers.size(), 1u);
        EXPECT_EQ(launched.controllers[0]->browser->state->folder(), isCard ? shoot : given);
        EXPECT_EQ(launched.importWindows().window() != nullptr, isCard);
        if (isCard) EXPECT_EQ(launched.importWindows().window()->source(), card);
        launched.controllers.clear();
        MetadataLoader::shared().waitForIdle();
    }
}

TEST_F(Hookup, CardsMountedAndUnmounted) {
    delegate.importWindows().volumeMounted(dir.file("card"));  // no window: the setting opens one
    ASSERT_TRUE(delegate.importWindows().window());
    ImportWindowController* window = delegate.importWindows().window();
    EXPECT_EQ(window->source(), card);
    delegate.importWindows().volumeMounted(dir.file("other"));
    EXPECT_EQ(window->source(), other);
    delegate.importWindows().volumeMounted(dir.file("main"));  // not a card
    EXPECT_EQ(window->source(), other);
    fake.remove(dir.file("other"));
    delegate.importWindows().volumeUnmounted(dir.file("other"));
    EXPECT_EQ(window->source(), card);

    window->window()->close();
    Prefs::shared().setImportOnCardInsert(false);
    delegate.importWindows().volumeMounted(dir.file("card"));
    EXPECT_EQ(delegate.importWindows().window(), window);
    EXPECT_FALSE(window->window()->isVisible());

    ImportWindowController& busy = importing();
    fake.add(dir.file("other"), "OTHER", QString("C-2"));
    delegate.importWindows().volumeMounted(dir.file("other"));  // while importing: nothing
    EXPECT_EQ(busy.source(), card);
}

TEST_F(Hookup, EveryMountAndUnmountEmptiesTheCardCache) {
    for (const bool mounted : {true, false}) {
        SCOPED_TRACE(mounted ? "mounted" : "unmounted");
        dir.mkdir("card/DCIM");
        Cards::forgetAll();
        ASSERT_TRUE(Cards::isOnCard(dir.file("card")));
        // The same mounting no longer qualifies: only a cache emptied since sees that.
        QDir(dir.file("card/DCIM")).removeRecursively();
        ASSERT_TRUE(Cards::isOnCard(dir.file("card")));
        if (mounted) delegate.importWindows().volumeMounted(dir.file("main"));
        else delegate.importWindows().volumeUnmounted(dir.file("main"));
        EXPECT_FALSE(Cards::isOnCard(dir.file("card")));
    }
}

TEST_F(Hookup, QuitDuringAnImportAsksAndStopsFirst) {
    EXPECT_TRUE(delegate.quitGuard().applicationShouldTerminate());  // no import: quit at once
    ImportWindowController& busy = importing();
    ASSERT_TRUE(askToQuit());
    press(quitQuestion(), "Keep Importing");
    QTest::qWait(50);
    EXPECT_EQ(busy.phase(), Phase::importing);
    EXPECT_FALSE(busy.state().stopping());

    ASSERT_TRUE(askToQuit());
    askToQuit();  // asked again while the question is open: still one question
    int questions = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) ++questions;
    EXPECT_EQ(questions, 1);
    press(quitQuestion(), "Stop and Quit");
    EXPECT_TRUE(busy.state().stopping());
    EXPECT_EQ(quits, 0);  // not before the photo in hand is finished
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.phase() == Phase::done; }, 10000));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(busy.state().result()->stopped);
    EXPECT_TRUE(delegate.quitGuard().applicationShouldTerminate());
}

TEST_F(Hookup, AnImportThatEndsWhileTheQuestionIsOpenStillQuits) {
    ImportWindowController& busy = importing(0.05);
    ASSERT_TRUE(askToQuit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.phase() == Phase::done; }, 10000));
    press(quitQuestion(), "Stop and Quit");
    EXPECT_EQ(quits, 1);
}

TEST_F(Hookup, QuittingForRealWaitsForTheImportToStop) {
    delegate.quitGuard().quit = [] { QCoreApplication::quit(); };
    ImportWindowController& busy = importing();
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QTimer::singleShot(200, [&] {
        if (QMessageBox* box = quitQuestion()) press(box, "Stop and Quit");
    });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });  // never hang the run
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(busy.phase(), Phase::done);
    EXPECT_TRUE(busy.state().result()->stopped);
}

namespace {
// Presses a button of the stop question as soon as `when` holds and the question is up.
void answerWhen(QObject* context, std::function<bool()> when, const QString& button) {
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, when, button] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->text() == "An import is running" && when()) {
                poll->deleteLater();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == button) b->click();
                return;
            }
    });
    poll->start(20);
}
}  // namespace

TEST_F(Hookup, AQuitForRealWhenTheImportEndsDuringTheQuestionStillQuits) {
    delegate.quitGuard().quit = [] { QCoreApplication::quit(); };
    ImportWindowController& busy = importing();
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    answerWhen(&delegate, [&] { return busy.phase() == Phase::done; }, "Stop and Quit");
    QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });  // the hang
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(busy.state().result()->stopped);  // it had ended by itself
}

TEST_F(Hookup, LoggingOutAsksTheSameQuestion) {
    EXPECT_TRUE(delegate.quitGuard().mayEndSession(true));  // nothing to ask
    ImportWindowController& busy = importing();
    answerWhen(&delegate, [] { return true; }, "Keep Importing");
    EXPECT_FALSE(delegate.quitGuard().mayEndSession(true));  // the session goes on, and the import
    EXPECT_EQ(busy.phase(), Phase::importing);
    EXPECT_FALSE(busy.state().stopping());

    // "Stop and Quit": the session may end once the photo in hand is finished.
    answerWhen(&delegate, [] { return true; }, "Stop and Quit");
    EXPECT_TRUE(delegate.quitGuard().mayEndSession(true));
    EXPECT_EQ(busy.phase(), Phase::done);
    EXPECT_TRUE(busy.state().result()->stopped);
    EXPECT_EQ(quits, 0);  // the session manager ends the program, not the guard
}

TEST_F(Hookup, LoggingOutWithoutAskingStopsTheImportFirst) {
    ImportWindowController& busy = importing();
    EXPECT_TRUE(delegate.quitGuard().mayEndSession(false));
    EXPECT_EQ(busy.phase(), Phase::done);
    EXPECT_TRUE(busy.state().result()->stopped);
}

TEST_F(Hookup, LoggingOutWhenTheImportEndsDuringTheQuestionDoesNotWait) {
    ImportWindowController& busy = importing();
    answerWhen(&delegate, [&] { return busy.phase() == Phase::done; }, "Stop and Quit");
    QTimer::singleShot(30000, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->reject();
    });
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(delegate.quitGuard().mayEndSession(true));
    EXPECT_LT(waited.elapsed(), 25000);
    EXPECT_FALSE(busy.state().result()->stopped);
}
