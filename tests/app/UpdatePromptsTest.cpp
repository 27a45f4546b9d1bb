#include "app/UpdatePrompts.h"
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QAbstractButton* buttonLabelled(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

UpdateItem item() {
    UpdateItem i;
    i.displayVersion = "9.9";
    i.buildVersion = "99";
    i.length = 4'000'000;
    return i;
}
}  // namespace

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
    prompts.showUpToDate("0.1");  // a newer message takes the window's place
    EXPECT_EQ(answers, std::vector<bool>({true, false, false, false}));
    EXPECT_EQ(prompts.message()->text(), "You’re up to date.");
}

TEST(UpdatePrompts, CancellingTheDownloadAsksTheUpdaterOnce) {
    UpdatePrompts prompts;
    int cancelled = 0;
    prompts.showDownloadProgress(item(), 1'000'000, [&cancelled] { ++cancelled; });
    ASSERT_TRUE(prompts.progress());
    EXPECT_EQ(prompts.progress()->value(), 1'000'000 / 1024);
    EXPECT_TRUE(prompts.progress()->labelText().contains("1 MB of 4 MB"));
    QPushButton* cancel = prompts.progress()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    cancel->click();
    cancel->click();
    EXPECT_EQ(cancelled, 1);
    prompts.dismissProgress();
    EXPECT_FALSE(prompts.progress());
}
