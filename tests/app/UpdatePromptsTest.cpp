/*
 * Exercises the update messages and the download progress window by pressing their buttons and
 * recording what the callbacks receive. An offer must answer its callback exactly once, however it
 * ends, and cancelling a download must be reported once. The last test shows each kind of message
 * in the dark appearance, checks that no button carries an icon and saves pictures of the windows.
 */
#include "app/UpdatePrompts.h"
#include "controls/DarkAppearance.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Matches the whole title exactly and returns null if the box has no such button.
QAbstractButton* buttonLabelled(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

// The length of 4,000,000 bytes is what the progress text shows as "4 MB".
UpdateItem item() {
    UpdateItem i;
    i.displayVersion = "9.9";
    i.buildVersion = "99";
    i.length = 4'000'000;
    return i;
}
}  // namespace

// The vector grows by one entry per offer, so comparing all of it catches a second answer as well
// as a wrong one. Only "Install and Restart" gives true.
TEST(UpdatePrompts, TheOfferAnswersOnceWhateverEndsIt) {
    UpdatePrompts prompts;
    std::vector<bool> answers;
    const auto record = [&answers](bool install) { answers.push_back(install); };

    prompts.showUpdateFound(item(), "0.1", record);
    ASSERT_TRUE(prompts.message());
    EXPECT_TRUE(prompts.message()->informativeText().contains("Quillmoor 9.9 is available; you have 0.1."));
    buttonLabelled(prompts.message(), "Install and Restart")->click();
    EXPECT_EQ(answers, std::vector<bool>{true});

    prompts.showUpdateFound(item(), "0.1", record);
    prompts.message()->close();  // the window's close box
    EXPECT_EQ(answers, std::vector<bool>({true, false}));

    prompts.showUpdateFound(item(), "0.1", record);
    buttonLabelled(prompts.message(), "Later")->click();
    EXPECT_EQ(answers, std::vector<bool>({true, false, false}));

    prompts.showUpdateFound(item(), "0.1", record);
    // The replaced offer counts as declined, so its callback gets false although no button was
    // pressed.
    prompts.showUpToDate("0.1");  // a newer message takes the window's place
    EXPECT_EQ(answers, std::vector<bool>({true, false, false, false}));
    EXPECT_EQ(prompts.message()->text(), "You’re up to date.");
}

TEST(UpdatePrompts, CancellingTheDownloadAsksTheUpdaterOnce) {
    UpdatePrompts prompts;
    int cancelled = 0;
    prompts.showDownloadProgress(item(), 1'000'000, [&cancelled] { ++cancelled; });
    ASSERT_TRUE(prompts.progress());
    // The bar counts in units of 1,024 bytes, here 976 after integer division, while the label
    // uses decimal megabytes.
    EXPECT_EQ(prompts.progress()->value(), 1'000'000 / 1024);
    EXPECT_TRUE(prompts.progress()->labelText().contains("1 MB of 4 MB"));
    QPushButton* cancel = prompts.progress()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    cancel->click();
    // The second click must add nothing. The window stays until dismissProgress(), so the button
    // is still there to press.
    cancel->click();
    EXPECT_EQ(cancelled, 1);
    prompts.dismissProgress();
    EXPECT_FALSE(prompts.progress());
}

TEST(UpdatePrompts, EveryMessageSpeaksInWordsWithoutStockPictures) {
    DarkAppearance::apply(*qApp);
    const QString artifacts = QFileInfo(QStringLiteral(QUILLMOOR_BINARY)).absolutePath() + "/artifacts";
    QDir().mkpath(artifacts);
    UpdatePrompts prompts;
    const std::pair<const char*, std::function<void()>> messages[] = {
        {"offer", [&] { prompts.showUpdateFound(item(), "0.1", [](bool) {}); }},
        {"up-to-date", [&] { prompts.showUpToDate("0.1"); }},
        {"cannot-update", [&] { prompts.showCannotUpdate("It was installed by the system’s package manager."); }},
        {"error", [&] { prompts.showUpdateError("The download was not signed by Quillmoor."); }},
    };
    for (const auto& [name, show] : messages) {
        show();
        // Fetched anew after each call, since a newer message replaces the one before.
        QMessageBox* box = prompts.message();
        ASSERT_TRUE(box);
        box->show();
        // Lets the window be laid out and painted before it is grabbed.
        QCoreApplication::processEvents();
        for (QAbstractButton* b : box->buttons()) EXPECT_TRUE(b->icon().isNull()) << name << " " << b->text().toStdString();
        box->grab().save(artifacts + "/update-" + name + ".png");
    }
    prompts.showDownloadProgress(item(), 1'000'000, [] {});
    ASSERT_TRUE(prompts.progress());
    QCoreApplication::processEvents();
    for (QPushButton* b : prompts.progress()->findChildren<QPushButton*>()) EXPECT_TRUE(b->icon().isNull());
    prompts.progress()->grab().save(artifacts + "/update-progress.png");
    // Style sheet and style belong to the one application object, so they are reset for tests that
    // run later in the same process.
    qApp->setStyleSheet(QString());
    QApplication::setStyle(QStringLiteral("Fusion"));
}
