/*
 * Checks how the words after --import-preview become a stage, paths and flags, each row of a table
 * being parsed afresh and compared field by field. A word that is itself a switch is read as one,
 * so in "--main --folder Shoot" main stays unset and folder still gets "Shoot".
 */
#include "app/ImportPreviewSwitches.h"
#include <QDir>
#include <gtest/gtest.h>

TEST(ImportPreviewSwitches, SwitchValuesAreNeverOtherSwitches) {
    const QString cwd = QDir::currentPath();
    const struct {
        QStringList args;
        QString stage;
        bool starts;
        // Starting and slowness are separate: "importing" and "go" both start by themselves, but
        // only "importing" is slowed, by 2.5 seconds.
        double slow;
        std::optional<QString> source, main, folder;
        bool noCard;
    } cases[] = {
        {{"--import-preview"}, "ready", false, 0, {}, {}, {}, false},
        {{"--import-preview", "importing", "--source", "card"}, "importing", true, 2.5, cwd + "/card", {}, {}, false},
        {{"--import-preview", "go", "--main", "/m/./x"}, "go", true, 0, {}, QString("/m/x"), {}, false},
        {{"--import-preview", "--source", "/c"}, "ready", false, 0, QString("/c"), {}, {}, false},
        {{"--import-preview", "importing", "--main", "--folder", "Shoot"}, "importing", true, 2.5, {}, {}, QString("Shoot"), false},
        {{"--import-preview", "--no-card", "--folder"}, "ready", false, 0, {}, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto o = ImportPreviewSwitches::parse(QStringList{"quillmoor"} + c.args);
        EXPECT_EQ(o.stage, c.stage);
        EXPECT_EQ(o.startsByItself(), c.starts);
        EXPECT_EQ(o.slowSeconds(), c.slow);
        EXPECT_EQ(o.source, c.source);
        EXPECT_EQ(o.main, c.main);
        EXPECT_EQ(o.folder, c.folder);
        EXPECT_EQ(o.noCard, c.noCard);
    }
}
