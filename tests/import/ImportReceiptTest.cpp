/*
 * Checks the text receipt of an import, the line added to the history file and the counts behind
 * both. Most tests start from a hand-made plan and result, change a few entries and look for the
 * sentences that should follow; one runs the scanner, planner and engine on real files with
 * awkward names. Plan and result share file indices, and the saved names are listed per
 * destination in the order of the plan's targets, so a change to one side usually needs its match
 * on the other.
 */
#include "import/CardScanner.h"
#include "import/ImportPlanner.h"
#include "import/ImportReceipt.h"
#include "ImportFixtures.h"
#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace {
// Five files, each with its own fate: A and B are copied, C failed, D was there already, and E has
// a name but was never reached because the import stopped.
struct Receipt : ::testing::Test {
    TestFolder dir;
    ImportPlan plan;
    ImportEngine::Result result;

    void SetUp() override {
        // Receipts show local time, so the zone is fixed before any text is made; tzset makes the
        // C library take up the change.
        setenv("TZ", "UTC", 1);
        ::tzset();
        plan.source = {"/media/card", "EOS_DIGITAL", true, QString("CARD-1")};
        for (const char* n : {"A.CR3", "B.CR3", "C.CR3", "D.CR3", "E.CR3"})
            plan.files.push_back({QString("/media/card/DCIM/") + n, QString("DCIM/") + n, 1000, 0, {}});
        // Sizes are shown in decimal units: 2500000 bytes read as 2.5 MB and 1000 bytes as 1 KB.
        plan.files[1].size = 2500000;
        ImportTarget main, backup;
        main.folder = dir.file("m/Job");
        backup.folder = dir.file("b/Job");
        main.names = backup.names = {{0, "A.CR3"}, {1, "B-2.CR3"}, {2, "C.CR3"}, {4, "E.CR3"}};
        // B gets a different name on each destination, which is what brings out "saved as" in the
        // receipt.
        backup.names[1] = "B.CR3";
        main.present = backup.present = {3};
        plan.targets = {main, backup};
        // F.CR3 could not be read by the scan and is not among the plan's files, so it is listed
        // in the receipt but counted nowhere.
        plan.problems = {"Couldn't read F.CR3 on the card"};
        result.copied = {0, 1};
        result.failed = {{2, "The copy of C.CR3 on SSD didn't match the card"}};
        result.stopped = true;
        result.hashes = {{0, QString(64, 'a')}, {1, QString(64, 'b')}};
        result.saved = {{{0, "A.CR3"}, {1, "B-2.CR3"}}, {{0, "A.CR3"}, {1, "B.CR3"}}};
        result.started = 1795269900;
        // The half second is dropped in the receipt, which shows 14:05:09, and kept in the history
        // line.
        result.finished = 1795269909.5;
    }
};
}  // namespace

// The five files split into 2 copied, 1 already there and 2 not copied (C and E). A.CR3 has no
// "saved as" because both destinations kept its own name.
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
    // The history line is compact JSON with its keys in alphabetical order; "at" is the finishing
    // time.
    EXPECT_EQ(ImportReceipt::historyLine(plan, result),
              QString("{\"already\":1,\"at\":1795269909.5,\"card\":\"EOS_DIGITAL\",\"copied\":2,\"notCopied\":2,"
                      "\"to\":[\"%1\",\"%2\"]}").arg(dir.file("m/Job"), dir.file("b/Job")).toUtf8());
}

TEST_F(Receipt, CleanHaltedAndUnnamedImports) {
    plan.problems.clear();
    // C and E move from the named files to the present ones on both destinations, so nothing is
    // left to copy. The result still says stopped, but a stop that left no file behind doesn't
    // spoil the receipt.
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
    // Imported from a folder, the card is nowhere; the counts still line up.
    plan.source = {"/home/me/Shoot", "Shoot", false, std::nullopt};
    const QString fromFolder = ImportReceipt::text(plan, result, std::nullopt);
    EXPECT_TRUE(fromFolder.contains("\nIn the source folder:   5\nCopied now:             2\n"));
    EXPECT_TRUE(fromFolder.contains("Every photo in the source folder is accounted for.\n"
                                    "Every copy was read back from the drive and matched the source folder (SHA-256).\n"
                                    "Nothing in the source folder was changed.\n"));
    // The files still have absolute paths below /media/card, so this also shows that the receipt
    // lists them by relative path.
    EXPECT_FALSE(fromFolder.contains("card"));
    plan.source = {"/media/card", "EOS_DIGITAL", true, QString("CARD-1")};

    // Everything copied, but the scan could not read one entry: the receipt says so.
    plan.problems = {"Couldn't read F.CR3 on the card"};
    const QString unread = ImportReceipt::text(plan, result, std::nullopt);
    EXPECT_TRUE(unread.contains("NOT EVERYTHING WAS COPIED. These need another try:\n  Couldn't read F.CR3 on the card\n"));
    EXPECT_FALSE(unread.contains("accounted for"));
    plan.problems.clear();

    // The reason for halting gets a paragraph of its own between the closing sentence and the list
    // of copies.
    result.halted = "The card was taken out before the import finished.";
    EXPECT_TRUE(ImportReceipt::text(plan, result, std::nullopt)
                    .contains("Nothing on the card was changed.\n\nThe card was taken out before the import finished.\n\nCopied now:\n"));

    // A file that got no name on the backup is not accounted for, though nothing failed.
    result.halted.reset();
    // E stays present on the main destination, but the backup now has neither a copy nor a name
    // for it. The receipt gives the lack of a name as the reason, even though the import also
    // stopped.
    plan.targets[1].present.remove(4);
    const QString unnamed = ImportReceipt::text(plan, result, std::nullopt);
    EXPECT_FALSE(unnamed.contains("accounted for"));
    EXPECT_TRUE(unnamed.contains("Not copied:             1\n"));
    EXPECT_TRUE(unnamed.contains("  DCIM/E.CR3  not copied (no free name for it in the import folder)\n"));
    // A reason stored in the plan replaces the general one about free names.
    plan.targets[1].unnamed[4] = {LeftOut::letterCase, "not copied (its name differs from e.cr3 only in letter case)"};
    EXPECT_TRUE(ImportReceipt::text(plan, result, std::nullopt)
                    .contains("  DCIM/E.CR3  not copied (its name differs from e.cr3 only in letter case)\n"));
}

// Receipts go only into import folders that exist: the backup folder is not made just to hold one,
// and its path is not in the returned list. The history folder is different, as write makes it
// when needed.
TEST_F(Receipt, WritesUnderFreeNamesAndAppendsHistory) {
    QDir().mkpath(plan.targets[0].folder);  // the backup folder was never made
    const QString history = dir.file("support/Quillmoor");
    QStringList first = ImportReceipt::write(plan, result, std::nullopt, history);
    EXPECT_EQ(first, QStringList({dir.file("m/Job/Quillmoor Import 2026-11-21 14.05.txt")}));
    EXPECT_EQ(readAll(first[0]), ImportReceipt::text(plan, result, std::nullopt).toUtf8());
    // The file name goes down to the minute only, so a second receipt for the same import meets
    // the first and takes "-2" instead of replacing it.
    QStringList second = ImportReceipt::write(plan, result, std::nullopt, history);
    EXPECT_EQ(second, QStringList({dir.file("m/Job/Quillmoor Import 2026-11-21 14.05-2.txt")}));
    const QByteArray lines = readAll(history + "/import-history.jsonl");
    // Each write adds one line to the history and leaves the earlier ones alone.
    EXPECT_EQ(lines, ImportReceipt::historyLine(plan, result) + "\n" + ImportReceipt::historyLine(plan, result) + "\n");
}

// Card names that could break or forge receipt lines: each file is one line of the
// receipt, listed by what it is, and the counts cover every file on the card.
TEST(ReceiptNames, EveryFileIsOneLineAndEveryFileIsCounted) {
    setenv("TZ", "UTC", 1);
    ::tzset();
    TestFolder dir;
    writeFile(dir, "card/DCIM/100TEST/IMG_0001.JPG", 3000, 1);
    const ImportSource source{dir.file("card"), "EOS_DIGITAL", true, QString("CARD-1")};
    const QStringList bases{dir.file("main"), dir.file("backup")};
    {  // IMG_0001.JPG was imported before
        // A real import of the only file so far, to both bases. In the second plan it then counts
        // as already in the folder.
        ImportEngine first(ImportPlanner::plan(source, CardScanner::scan(source), "Job", bases));
        ASSERT_EQ(first.run([](const ImportEngine::Event&) {}).copied.size(), 1u);
    }
    const QByteArray hex64(64, 'a');
    // Each entry pairs the bytes on the card with the text the receipt must show for them. Control
    // characters, direction marks and line separators become escapes, and a byte that isn't UTF-8
    // is shown in hex.
    struct Name {
        QByteArray raw;      // below DCIM/100TEST, as the card holds it
        QByteArray shown;    // as the receipt shows it, in UTF-8
        bool copied;
    };
    const Name names[] = {
        {"A\n  IMG_0002.JPG  3 KB  sha256 " + hex64 + ".JPG", "A\\n  IMG_0002.JPG  3 KB  sha256 " + hex64 + ".JPG", true},
        {"B\rNothing on the card was changed..JPG", "B\\rNothing on the card was changed..JPG", true},
        {"C\tD.JPG", "C\\tD.JPG", true},
        {"E\xe2\x80\xaegpj.JPG", "E\\u202Egpj.JPG", true},
        {"F\xe2\x80\xa8G.JPG", "F\\u2028G.JPG", true},
        {"H_\xff.JPG", "H_\\xFF.JPG", false},
        {"DCIM\xe2\x88\x95I.JPG", "DCIM\xe2\x88\x95I.JPG", true},  // a look-alike slash, shown as it is
    };
    const QByteArray folder = QFile::encodeName(dir.file("card/DCIM/100TEST"));
    for (const Name& n : names) {
        // The files are made with POSIX calls because a QString path cannot carry a byte such as
        // 0xff unchanged. O_EXCL makes the open fail if a name is already there.
        const int fd = ::open((folder + '/' + n.raw).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << n.shown.constData();
        // Each file contains its own name, so its size is the length of that name, which the size
        // check further down relies on.
        ASSERT_EQ(::write(fd, n.raw.constData(), size_t(n.raw.size())), n.raw.size());
        ::close(fd);
    }
    // Here the file's own name is plain text and only its folder isn't; the whole relative path
    // must be text for the file to be copied.
    const QByteArray badFolder = QFile::encodeName(dir.file("card/DCIM")) + "/1\xfe";  // a folder not in UTF-8
    ::mkdir(badFolder.constData(), 0755);
    ::close(::open((badFolder + "/J.JPG").constData(), O_WRONLY | O_CREAT, 0644));

    const ImportPlan plan = ImportPlanner::plan(source, CardScanner::scan(source), "Job", bases);
    ImportEngine engine(plan);
    const ImportEngine::Result result = engine.run([](const ImportEngine::Event&) {});
    const QString text = ImportReceipt::text(plan, result, QString("Canon\nEOS R5"));
    const QStringList lines = text.split(u'\n');

    // Only "\n" ends a line; nothing reorders one.
    EXPECT_FALSE(text.contains(QRegularExpression(QString::fromUtf8("[\\x{0}-\\x{9}\\x{b}-\\x{1f}\\x{7f}-\\x{9f}"
                                                                   "\\x{2028}\\x{2029}\\x{200e}\\x{200f}\\x{202a}-\\x{202e}"
                                                                   "\\x{2066}-\\x{2069}\\x{61c}\\x{fffd}]"))));
    EXPECT_TRUE(text.contains("From:      EOS_DIGITAL (Canon\\nEOS R5)\n"));
    // Looks only at how whole lines begin, so text placed inside a file name can't pass for an
    // entry of its own.
    auto linesStarting = [&](const QString& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.shown.constData());
        // The two spaces at the end mark where the name stops, so a longer name with the same
        // beginning isn't counted.
        const QString start = "  DCIM/100TEST/" + QString::fromUtf8(n.shown) + "  ";
        EXPECT_EQ(linesStarting(start), 1);
        if (n.copied) {
            // Escaping is for the receipt only: on the drive the copy keeps the exact name,
            // control characters included.
            EXPECT_TRUE(QFile::exists(dir.file("main/Job/") + QString::fromUtf8(n.raw)));  // under its own name
            EXPECT_EQ(linesStarting(start + QString::number(n.raw.size()) + " bytes  sha256 "), 1);
        } else {
            EXPECT_TRUE(text.contains(start + "not copied (its name isn't valid UTF-8 text)\n"));
        }
    }
    EXPECT_TRUE(text.contains("  DCIM/1\\xFE/J.JPG  not copied (its name isn't valid UTF-8 text)\n"));
    // IMG_0001.JPG has no line, because files already in the folder are counted but not listed.
    EXPECT_EQ(linesStarting("  DCIM/"), 8);  // six copied, two not: one line each
    // The name starting with B carries this same sentence after a carriage return, and it must not
    // produce a second line that matches.
    EXPECT_EQ(lines.count("Nothing on the card was changed."), 1);

    // Nine files: IMG_0001.JPG, the seven from the table and J.JPG in the badly named folder. 6
    // copied + 1 already there + 2 not copied = 9.
    const ImportReceipt::Counts n = ImportReceipt::counts(plan, result);
    EXPECT_EQ(n.onCard, 9u);
    EXPECT_EQ(n.copiedNow, 6u);
    EXPECT_EQ(n.already, 1u);
    EXPECT_EQ(n.notCopied, 2u);
    EXPECT_TRUE(text.contains("On the card:            9\nCopied now:             6\n"
                              "Already in the folder:  1\nNot copied:             2\n"));
    EXPECT_TRUE(ImportReceipt::historyLine(plan, result).contains("\"already\":1,"));
    EXPECT_TRUE(ImportReceipt::historyLine(plan, result).contains("\"copied\":6,"));
    EXPECT_TRUE(ImportReceipt::historyLine(plan, result).contains("\"notCopied\":2,"));
}

// A file that reached one destination but got no name on the other is not copied: it
// counts once, so the counts add up whichever way a file falls.
TEST_F(Receipt, CountsAddUpWhenAFileReachedOnlyOneDestination) {
    plan.problems.clear();
    result.failed.clear();
    result.stopped = false;
    plan.targets[0].names.remove(2), plan.targets[0].names.remove(4);
    plan.targets[1].names.remove(2), plan.targets[1].names.remove(4);
    plan.targets[0].present += {2, 4}, plan.targets[1].present += {2, 4};
    // The result still lists B as copied, but the plan has no name for it on the backup, and that
    // decides. The five files become 1 copied (A), 3 already there (C, D and E) and 1 not copied
    // (B).
    plan.targets[1].names.remove(1);  // B.CR3 copied to the main copy only: no name on the backup
    const ImportReceipt::Counts n = ImportReceipt::counts(plan, result);
    EXPECT_EQ(n.onCard, n.copiedNow + n.already + n.notCopied);
    EXPECT_EQ(n.copiedNow, 1u);
    EXPECT_EQ(n.notCopied, 1u);
    EXPECT_TRUE(ImportReceipt::text(plan, result, std::nullopt)
                    .contains("  DCIM/B.CR3  not copied (no free name for it in the import folder)\n"));
}

// Files no name can be given to in the folder are not told to need another try, which
// would copy them no more than this one did: their heading says why and what to do.
TEST_F(Receipt, FilesLeftOutHaveAHeadingOfTheirOwn) {
    // The sixth file, index 5, differs from E.CR3 only in case. It never had a name on either
    // destination, so only index 4 has to lose one below.
    plan.files.push_back({"/media/card/DCIM/e.cr3", "DCIM/e.cr3", 1000, 0, {}});
    for (ImportTarget& t : plan.targets) {
        t.names.remove(4);
        t.unnamed[4] = {LeftOut::letterCase, "not copied (its name differs from e.cr3 only in letter case)"};
        t.unnamed[5] = {LeftOut::letterCase, "not copied (its name differs from E.CR3 only in letter case)"};
    }
    // One heading covers both files, since they share a cause, and lists their names; the reasons
    // for each follow on lines of their own.
    const QString leftOut =
        "2 files can’t be copied: names on the card differ only in letter case (E.CR3, e.cr3). Rename one on the "
        "card, then import again.\n"
        "  DCIM/E.CR3  not copied (its name differs from e.cr3 only in letter case)\n"
        "  DCIM/e.cr3  not copied (its name differs from E.CR3 only in letter case)\n"
        "Nothing on the card was changed.\n";
    const QString both = ImportReceipt::text(plan, result, std::nullopt);
    // C, E.CR3 and e.cr3 make three not copied. Only C and the unread F stand under "another try",
    // ahead of the files that would fail again.
    EXPECT_TRUE(both.contains("Not copied:             3\n\n"
                              "NOT EVERYTHING WAS COPIED. These need another try:\n"
                              "  DCIM/C.CR3  The copy of C.CR3 on SSD didn't match the card\n"
                              "  Couldn't read F.CR3 on the card\n" + leftOut))
        << both.toStdString();

    plan.problems.clear();
    result.failed.clear();
    result.stopped = false;
    // C now counts as copied, which leaves only the two files that can't be named.
    result.copied = {0, 1, 2};
    const QString only = ImportReceipt::text(plan, result, std::nullopt);
    // With nothing to try again, the heading for the files left out follows the warning on the
    // same line.
    EXPECT_TRUE(only.contains("Not copied:             2\n\nNOT EVERYTHING WAS COPIED. " + leftOut)) << only.toStdString();
    EXPECT_FALSE(only.contains("another try:"));
}
