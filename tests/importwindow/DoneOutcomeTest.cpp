/*
 * Checks what the end of an import tells the user, worked out from a plan and a result: headline
 * and body, whether another try is offered, receipt rows, check lines, subtitle and the paths to
 * reveal. planOf builds a plan in which every file is new to every target, and copiedFirst a
 * result whose first files were copied. The tests edit these two until they describe one outcome,
 * so file indices in the plan and the result must agree. No import runs here; the last test alone
 * makes folders, since what is revealed depends on what exists on disk.
 */
#include "importwindow/DoneOutcome.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DoneOutcome;

namespace {
// `count` new files to `targets` drives, of which `copied` were copied.
ImportPlan planOf(int count, int targets) {
    ImportPlan plan;
    // The third value marks the source as a card. Tests for an import from a folder replace the
    // whole source, with false there and no volume ID.
    plan.source = {"/media/me/EOS_DIGITAL", "EOS_DIGITAL", true, QString("CARD-1")};
    plan.folderName = "2026-03-14";
    ImportTarget t;
    for (int i = 0; i < count; ++i) {
        plan.files.push_back({QString("/c/%1.JPG").arg(i), QString("%1.JPG").arg(i), 1, 1, {}});
        // An index in names is a file that has a name to be copied under. Tests that want a file
        // already imported or left out must remove its index here first.
        t.names.insert(i, QString("%1.JPG").arg(i));
    }
    t.base = "/media/me/Data";
    t.folder = t.base + "/2026-03-14";
    // All targets are the same copy, with the same base and folder. The texts still expect “both
    // drives” for two of them, so that wording follows the number of targets and the oneDrive
    // flag, not a comparison of paths.
    for (int k = 0; k < targets; ++k) plan.targets.push_back(t);
    return plan;
}

// The copied indices are 0 to n - 1, with nothing failed, stopped or halted. Failures added later
// therefore start at n or above, or a file would count as both copied and failed.
ImportEngine::Result copiedFirst(int n) {
    ImportEngine::Result r;
    for (int i = 0; i < n; ++i) r.copied.push_back(i);
    return r;
}
}  // namespace

// Several conditions can hold at once, and these rows pin down which one gives the headline and
// which only add a sentence to the body.
TEST(DoneOutcome, TheFirstCaseThatAppliesSpeaks) {
    const QString stoppedBody =
        "The rest are still on the card. Press Import again to copy them; the ones already done are skipped.";
    auto stopped = copiedFirst(3);
    stopped.stopped = true;
    stopped.failed[5] = "x";  // a stop takes the stopped texts even with failures
    // The halt reason opens the body and the failure beside it goes unmentioned: the headline is
    // still “3 of 10 photos are safe.”
    auto halted = copiedFirst(3);
    halted.halted = "The card was taken out before the import finished.";
    halted.failed[3] = "x";
    // 48 copied, indices 0 to 47, and failures at 48 and 49 account for all 50 files of the plan
    // used with it.
    auto twoFailed = copiedFirst(48);
    twoFailed.failed = {{48, "x"}, {49, "y"}};
    auto oneFailed = copiedFirst(1);
    oneFailed.failed = {{1, "x"}};
    // All four files of this plan get copied, yet the outcome is not a clean success: problems
    // holds what the scan couldn't read, and those files have no entry in plan.files to be
    // counted.
    ImportPlan unreadable = planOf(4, 1);
    unreadable.problems = {"Couldn't read “DCIM/bad”"};
    // Every file was read; two could be given no name in the folder (their names differ
    // only in letter case), with and without a file the scan couldn't read.
    ImportPlan caseOnly = planOf(6, 1);
    // Files 4 and 5 move from names to unnamed with their reason, which leaves four of the six
    // that can be copied. Leaving them in names as well would make them count as still to be
    // copied.
    for (int i : {4, 5}) {
        caseOnly.files[std::size_t(i)].relative = i == 4 ? "DCIM/IMG_1.JPG" : "DCIM/IMG_1.jpg";
        caseOnly.targets[0].names.remove(i);
        caseOnly.targets[0].unnamed[i] = {LeftOut::letterCase, "not copied (its name differs from … only in letter case)"};
    }
    ImportPlan caseAndUnreadable = caseOnly;
    caseAndUnreadable.problems = unreadable.problems;
    // Expected in the four rows with left-out names, after whatever the outcome itself says. It
    // lists bare file names, although the relative paths begin with DCIM/.
    const QString caseSentence = "2 couldn’t be copied because names on the card differ only in letter case (IMG_1.JPG, "
                                 "IMG_1.jpg); rename one on the card, then import again.";
    // Three copied, one failed and two without a name make six. The headline adds the last two
    // groups, 1 + 2 = 3, while the advice about Try Again speaks of the failed one.
    auto caseAndFailed = copiedFirst(3);
    caseAndFailed.failed = {{3, "x"}};
    // The stopped headline counts against the files that have a name, so it reads 2 of 4 and not 2
    // of 6.
    auto caseStopped = copiedFirst(2);
    caseStopped.stopped = true;
    // Two targets with the flag set: the body must say both folders on one drive instead of both
    // drives.
    ImportPlan oneDrive = planOf(3, 2);
    oneDrive.oneDrive = true;
    ImportPlan folder = planOf(2, 1);
    folder.source = {"/home/me/Shoot", "Shoot", false, std::nullopt};
    auto folderStopped = copiedFirst(1);
    folderStopped.stopped = true;

    // In every row the first value of expected equals allSafe. The note is given in one row only,
    // where it takes the place of the sentence that nothing on the card was changed.
    const struct {
        const char* what;
        ImportPlan plan;
        ImportEngine::Result result;
        bool allSafe;
        std::optional<QString> note;
        Texts expected;
    } cases[] = {
        {"one photo, one drive", planOf(1, 1), copiedFirst(1), true, std::nullopt,
         {true, "The photo is safe.",
          "Copied to the drive and checked against the card. Nothing on the card was changed."}},
        {"twelve photos, two drives, ejected", planOf(12, 2), copiedFirst(12), true,
         QString("The card was ejected. You can take it out."),
         {true, "All 12 photos are safe.",
          "Copied to both drives and checked against the card. The card was ejected. You can take it out."}},
        {"stopped", planOf(10, 1), stopped, false, std::nullopt, {false, "Stopped. 3 of 10 photos are safe.", stoppedBody}},
        {"halted", planOf(10, 1), halted, false, std::nullopt,
         {false, "3 of 10 photos are safe.",
          "The card was taken out before the import finished. Photos already copied are safe and checked. Fix the "
          "problem, then press Try Again to copy the rest."}},
        {"two of fifty failed", planOf(50, 1), twoFailed, false, std::nullopt,
         {false, "2 photos couldn’t be copied.",
          "48 are safe and checked. The ones that failed are listed in the receipt and haven’t been given a name in "
          "the folder. Try Again copies just those."}},
        {"one failed", planOf(2, 1), oneFailed, false, std::nullopt,
         {false, "1 photo couldn’t be copied.",
          "1 is safe and checked. The ones that failed are listed in the receipt and haven’t been given a name in the "
          "folder. Try Again copies just those."}},
        {"every photo copied, some files unreadable", unreadable, copiedFirst(4), false, std::nullopt,
         {false, "Some files on the card couldn’t be read.",
          "4 are safe and checked. The files that couldn’t be read are listed in the receipt."}},
        {"every file read, two left out for their names", caseOnly, copiedFirst(4), false, std::nullopt,
         {false, "2 photos couldn’t be copied.", "4 are safe and checked. " + caseSentence}},
        {"two left out for their names, one file unreadable", caseAndUnreadable, copiedFirst(4), false, std::nullopt,
         {false, "2 photos couldn’t be copied.",
          "4 are safe and checked. " + caseSentence + " Some files on the card couldn’t be read; the receipt lists them."}},
        {"two left out for their names, one failed", caseOnly, caseAndFailed, false, std::nullopt,
         {false, "3 photos couldn’t be copied.",
          "3 are safe and checked. The ones that failed are listed in the receipt and haven’t been given a name in the "
          "folder. Try Again copies just those. " + caseSentence}},
        {"two left out for their names, stopped", caseOnly, caseStopped, false, std::nullopt,
         {false, "Stopped. 2 of 4 photos are safe.", stoppedBody + " " + caseSentence}},
        {"two folders on one drive", oneDrive, copiedFirst(3), true, std::nullopt,
         {true, "All 3 photos are safe.",
          "Copied to both folders on one drive and checked against the card. Nothing on the card was changed."}},
        {"from a folder", folder, copiedFirst(2), true, std::nullopt,
         {true, "All 2 photos are safe.",
          "Copied to the drive and checked against the source folder. Nothing in the source folder was changed."}},
        {"stopped, from a folder", folder, folderStopped, false, std::nullopt,
         {false, "Stopped. 1 of 2 photos are safe.",
          "The rest are still in the source folder. Press Import again to copy them; the ones already done are "
          "skipped."}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, as all rows share the one comparison below.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(texts(c.plan, c.result, c.allSafe, c.note), c.expected);
    }
}

// Try Again is offered only where another try may copy more.
TEST(DoneOutcome, TryAgainOnlyWhereItHelps) {
    // Files 0 and 1 can be copied and file 2 has no name. Once the first two are copied, another
    // try would meet the same clash, so it isn't offered.
    ImportPlan caseOnly = planOf(3, 1);
    caseOnly.targets[0].names.remove(2);
    caseOnly.targets[0].unnamed[2] = {LeftOut::letterCase, "not copied (…)"};
    // The same plan with a scan problem does offer it, because a file that couldn't be read may be
    // readable next time.
    ImportPlan unreadable = caseOnly;
    unreadable.problems = {"Couldn't read “DCIM/bad”"};
    auto failed = copiedFirst(1);
    failed.failed = {{1, "x"}};
    auto stopped = copiedFirst(1);
    stopped.stopped = true;
    auto halted = copiedFirst(1);
    halted.halted = "The card was taken out before the import finished.";
    // The last row has no failure, stop or halt: file 1 is merely missing from copied, and that
    // alone must be enough to offer another try.
    const struct {
        const char* what;
        ImportPlan plan;
        ImportEngine::Result result;
        bool helps;
    } cases[] = {
        {"all copied", planOf(2, 1), copiedFirst(2), false},
        {"only files no name could be given", caseOnly, copiedFirst(2), false},
        {"and a file that couldn't be read", unreadable, copiedFirst(2), true},
        {"a failure", caseOnly, failed, true},
        {"stopped", caseOnly, stopped, true},
        {"halted", caseOnly, halted, true},
        {"a file not reached", planOf(2, 1), copiedFirst(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tryAgainHelps(c.plan, c.result), c.helps);
    }
}

// The numbers must add up: 1204 files less 1190 copied and 4 already there leave 10 not copied.
TEST(DoneOutcome, ReceiptRowsAndCheckLines) {
    ImportPlan plan = planOf(1204, 2);
    for (int i = 1200; i < 1204; ++i)  // four were imported earlier
        for (auto& t : plan.targets) {
            // Moved from names to present in both targets, so these four are neither copied now
            // nor missing.
            t.names.remove(i);
            t.present.insert(i);
        }
    auto stopped = copiedFirst(1190);
    stopped.stopped = true;
    // The locale is passed in so that the thousands separator doesn't depend on the machine: 1,204
    // here and 1.204 with the German one below.
    const auto rowsOf = rows(plan, stopped, {"Data", "Data (backup)"}, QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(rowsOf, (std::vector<Row>{{"Photos on the card", "1,204"},
                                        {"Copied now", "1,190"},
                                        {"Already in the folder", "4"},
                                        {"Not copied", "10", Row::red},
                                        {"Copied to", "Data, Data (backup)"}}));
    EXPECT_EQ(rows(plan, stopped, {}, QLocale(QLocale::German, QLocale::Germany))[0].value, "1.204");
    plan.oneDrive = true;  // one drive, named once
    EXPECT_EQ(rows(plan, stopped, {"Data", "Data (backup)"})[4], (Row{"Copied to", "Data (both folders)"}));
    plan.oneDrive = false;
    EXPECT_EQ(rows(planOf(2, 1), copiedFirst(2), {"Data"})[3], (Row{"Not copied", "0", Row::green}));
    // A file that could be given no name (its name not UTF-8) is on the card and not copied.
    ImportPlan unnamed = planOf(3, 1);
    // File 2 ends up in neither names nor present, and no reason is recorded in the target. It
    // must still be counted from plan.files: 3 less 2 copied and 0 present leaves 1.
    unnamed.targets[0].names.remove(2);
    unnamed.files[2].unreadableRelative = "2\xff.JPG";
    const auto counted = rows(unnamed, copiedFirst(2), {"Data"});
    EXPECT_EQ(counted[0].value, "3");
    EXPECT_EQ(counted[1].value, "2");
    EXPECT_EQ(counted[2].value, "0");
    EXPECT_EQ(counted[3], (Row{"Not copied", "1", Row::red}));
    // The result reports no failure, but a file left without a copy is enough to fail this line.
    EXPECT_FALSE(checkLines(unnamed, copiedFirst(2), 1)[0].passed);

    // The last argument is compared with the number of targets: 2 of 2 gives “both folders”, 1 of
    // 1 “the folder”, and 1 of 2 a failed line with a different text.
    const auto lines = checkLines(plan, stopped, 2);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (CheckLine{"Every photo on the card is accounted for", false}));
    EXPECT_EQ(lines[3], (CheckLine{"This receipt is saved in both folders", true}));
    EXPECT_EQ(checkLines(planOf(1, 1), copiedFirst(1), 1)[3], (CheckLine{"This receipt is saved in the folder", true}));
    EXPECT_EQ(checkLines(planOf(1, 1), copiedFirst(1), 1)[0].passed, true);
    EXPECT_EQ(checkLines(plan, stopped, 1)[3], (CheckLine{"The receipt couldn’t be saved in every folder", false}));

    // Imported from a folder, the card is nowhere.
    plan.source = {"/home/me/Shoot", "Shoot", false, std::nullopt};
    EXPECT_EQ(rows(plan, stopped, {"Data"})[0].label, "Photos in the source folder");
    const auto fromFolder = checkLines(plan, stopped, 2);
    EXPECT_EQ(fromFolder[0].text, "Every photo in the source folder is accounted for");
    EXPECT_EQ(fromFolder[1].text, "Every copy matches the source folder, byte for byte");
    EXPECT_EQ(fromFolder[2].text, "Nothing in the source folder was changed");
}

TEST(DoneOutcome, SubtitleAndWhatShowReceiptReveals) {
    ImportPlan plan = planOf(1, 1);
    ImportEngine::Result r;
    // The finish time is in seconds since the epoch, hence the division. It is built from local
    // time and expected back as 16:05, so the test holds in any time zone.
    r.finished = double(QDateTime(QDate(2026, 3, 14), QTime(16, 5)).toMSecsSinceEpoch()) / 1000.0;
    EXPECT_EQ(subtitle(plan, r), "2026-03-14 · Sat 14 Mar 2026 · 16:05");

    // When there are receipts, their paths come back in the order given and the plan's folders are
    // not used.
    EXPECT_EQ(toReveal(plan, {"/m/a.txt", "/b/a.txt"}), (QStringList{"/m/a.txt", "/b/a.txt"}));
    QTemporaryDir dir;
    // The base exists and the folder inside it doesn't yet, which the next check relies on.
    plan.targets[0].base = dir.path();
    plan.targets[0].folder = dir.path() + "/2026-03-14";
    // No receipt, and the import never made its folder: the folder it would go in.
    EXPECT_EQ(toReveal(plan, {}), QStringList{dir.path()});
    // With the folder made, the same call must return it instead of its parent, so the answer
    // follows the disk at the time of the call.
    QDir(dir.path()).mkdir("2026-03-14");
    EXPECT_EQ(toReveal(plan, {}), QStringList{plan.targets[0].folder});
    EXPECT_TRUE(toReveal(ImportPlan{}, {}).isEmpty());
}
