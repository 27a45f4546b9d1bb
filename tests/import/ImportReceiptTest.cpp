#include "import/ImportReceipt.h"
#include "ImportFixtures.h"
#include <QFile>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace {
struct Receipt : ::testing::Test {
    TestFolder dir;
    ImportPlan plan;
    ImportEngine::Result result;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        ::tzset();
        plan.source = {"/media/card", "EOS_DIGITAL", true, QString("CARD-1")};
        for (const char* n : {"A.CR3", "B.CR3", "C.CR3", "D.CR3", "E.CR3"})
            plan.files.push_back({QString("/media/card/DCIM/") + n, QString("DCIM/") + n, 1000, 0});
        plan.files[1].size = 2500000;
        ImportTarget main, backup;
        main.folder = dir.file("m/Job");
        backup.folder = dir.file("b/Job");
        main.names = backup.names = {{0, "A.CR3"}, {1, "B-2.CR3"}, {2, "C.CR3"}, {4, "E.CR3"}};
        backup.names[1] = "B.CR3";
        main.present = backup.present = {3};
        plan.targets = {main, backup};
        plan.problems = {"Couldn't read F.CR3 on the card"};
        result.copied = {0, 1};
        result.failed = {{2, "The copy of C.CR3 on SSD didn't match the card"}};
        result.stopped = true;
        result.hashes = {{0, QString(64, 'a')}, {1, QString(64, 'b')}};
        result.saved = {{{0, "A.CR3"}, {1, "B-2.CR3"}}, {{0, "A.CR3"}, {1, "B.CR3"}}};
        result.started = 1795269900;
        result.finished = 1795269909.5;
    }
};
}  // namespace

TEST_F(Receipt, TextOfAnImportThatLeftFilesBehind) {
    const QString expected = QString(
        "Quillmoor import receipt\n"
        "\n"
        "From:      EOS_DIGITAL (Canon EOS R5)\n"
        "Copied to: %1\n"
        "           %2\n"
        "Started:   21 Nov 2026, 14:05:00\n"
        "Finished:  21 Nov 2026, 14:05:09\n"
        "\n"
        "On the card:            5\n"
        "Copied now:             2\n"
        "Already in the folder:  1\n"
        "Not copied:             2\n"
        "\n"
        "NOT EVERYTHING WAS COPIED. These need another try:\n"
        "  DCIM/C.CR3  The copy of C.CR3 on SSD didn't match the card\n"
        "  DCIM/E.CR3  not copied (the import stopped first)\n"
        "  Couldn't read F.CR3 on the card\n"
        "Nothing on the card was changed.\n"
        "\n"
        "Copied now:\n"
        "  DCIM/A.CR3  1 KB  sha256 %3\n"
        "  DCIM/B.CR3  2.5 MB  sha256 %4  saved as B-2.CR3, B.CR3\n")
        .arg(dir.file("m/Job"), dir.file("b/Job"), QString(64, 'a'), QString(64, 'b'));
    EXPECT_EQ(ImportReceipt::text(plan, result, QString("Canon EOS R5")), expected);
    EXPECT_EQ(ImportReceipt::historyLine(plan, result),
              QString("{\"already\":1,\"at\":1795269909.5,\"card\":\"EOS_DIGITAL\",\"copied\":2,\"notCopied\":2,"
                      "\"to\":[\"%1\",\"%2\"]}").arg(dir.file("m/Job"), dir.file("b/Job")).toUtf8());
}

TEST_F(Receipt, CleanHaltedAndUnnamedImports) {
    plan.problems.clear();
    plan.targets[0].names.remove(2), plan.targets[0].names.remove(4);
    plan.targets[1].names.remove(2), plan.targets[1].names.remove(4);
    plan.targets[0].present += {2, 4}, plan.targets[1].present += {2, 4};
    result.failed.clear();
    result.saved[0][1] = "B.CR3";
    const QString clean = ImportReceipt::text(plan, result, std::nullopt);
    EXPECT_TRUE(clean.contains("From:      EOS_DIGITAL\n"));
    EXPECT_TRUE(clean.contains("Not copied:             0\n\n"
                               "Every photo on the card is accounted for.\n"
                               "Every copy was read back from the drive and matched the card (SHA-256).\n"
                               "Nothing on the card was changed.\n\nCopied now:\n"));
    EXPECT_TRUE(clean.endsWith(QString(64, 'b') + "\n"));  // saved under its own name everywhere

    // Everything copied, but the scan could not read one entry: the receipt says so.
    plan.problems = {"Couldn't read F.CR3 on the card"};
    const QString unread = ImportReceipt::text(plan, result, std::nullopt);
    EXPECT_TRUE(unread.contains("NOT EVERYTHING WAS COPIED. These need another try:\n  Couldn't read F.CR3 on the card\n"));
    EXPECT_FALSE(unread.contains("accounted for"));
    plan.problems.clear();

    result.halted = "The card was taken out before the import finished.";
    EXPECT_TRUE(ImportReceipt::text(plan, result, std::nullopt)
                    .contains("Nothing on the card was changed.\n\nThe card was taken out before the import finished.\n\nCopied now:\n"));

    // A file that got no name on the backup is not accounted for, though nothing failed.
    result.halted.reset();
    plan.targets[1].present.remove(4);
    const QString unnamed = ImportReceipt::text(plan, result, std::nullopt);
    EXPECT_FALSE(unnamed.contains("accounted for"));
    EXPECT_TRUE(unnamed.contains("Not copied:             1\n"));
    EXPECT_TRUE(unnamed.contains("  DCIM/E.CR3  not copied (no free name for it in the import folder)\n"));
}

TEST_F(Receipt, WritesUnderFreeNamesAndAppendsHistory) {
    QDir().mkpath(plan.targets[0].folder);  // the backup folder was never made
    const QString history = dir.file("support/Quillmoor");
    QStringList first = ImportReceipt::write(plan, result, std::nullopt, history);
    EXPECT_EQ(first, QStringList({dir.file("m/Job/Quillmoor Import 2026-11-21 14.05.txt")}));
    EXPECT_EQ(readAll(first[0]), ImportReceipt::text(plan, result, std::nullopt).toUtf8());
    QStringList second = ImportReceipt::write(plan, result, std::nullopt, history);
    EXPECT_EQ(second, QStringList({dir.file("m/Job/Quillmoor Import 2026-11-21 14.05-2.txt")}));
    const QByteArray lines = readAll(history + "/import-history.jsonl");
    EXPECT_EQ(lines, ImportReceipt::historyLine(plan, result) + "\n" + ImportReceipt::historyLine(plan, result) + "\n");
}
