/*
 * Feeds hand-made engine events, plans and results to the functions behind the import's progress
 * display and compares what comes out, with no import running. A ledger grows one event at a time
 * through update, and countsOf reads it together with the plan, because the plan's targets say
 * which drives each file has to reach. The progress line and the final verdict are worked out from
 * plain values and tried case by case.
 */
#include "importwindow/ImportProgress.h"
#include <gtest/gtest.h>

using namespace ImportProgress;
using E = ImportEngine::Event;

TEST(ImportProgress, LedgerFollowsTheEvents) {
    // Files 1 and 3 go to both drives; file 4 only to the backup (the main drive has it).
    ImportPlan plan;
    for (int i = 0; i < 5; ++i) plan.files.push_back({QString("/c/%1.JPG").arg(i), QString(), 1, 1, {}});
    ImportTarget main, backup;
    main.names = {{1, "1.JPG"}, {2, "2.JPG"}, {3, "3.JPG"}};
    main.present = {4};
    backup.names = {{1, "1.JPG"}, {2, "2.JPG"}, {3, "3.JPG"}, {4, "4.JPG"}};
    plan.targets = {main, backup};

    Ledger ledger;
    update(ledger, E::writingOf(7, 0.5));  // before `started`: nothing to update
    EXPECT_TRUE(ledger.empty());
    update(ledger, E::of(E::started, 1));
    update(ledger, E::writingOf(1, 0.5));
    update(ledger, E::checkedOf(1, 0));
    EXPECT_EQ(countsOf(ledger, plan), (Counts{0, 0, 0}));
    update(ledger, E::checkedOf(1, 1));
    EXPECT_EQ(countsOf(ledger, plan), (Counts{0, 1, 0}));  // every target matched
    update(ledger, E::placedOf(1, 0));
    EXPECT_EQ(ledger[1].placed, QSet<int>{0});
    update(ledger, E::of(E::done, 1));
    // The last writing event for this file said 0.5, so it is done itself that fills the fraction
    // up to 1.
    EXPECT_DOUBLE_EQ(ledger[1].writing, 1.0);
    update(ledger, E::failedOf(2, "Couldn't read IMG_0002.JPG", ImportFailure::read));  // fails before it starts
    update(ledger, E::of(E::started, 3));
    update(ledger, E::checkedOf(3, 0));
    update(ledger, E::failedOf(3, "The copy of 3.JPG on BACKUP didn't match the card", ImportFailure::mismatch));
    EXPECT_EQ(ledger[3].failureKind, ImportFailure::mismatch);
    update(ledger, E::of(E::started, 4));
    update(ledger, E::checkedOf(4, 1));  // the only drive that needed it
    // The counts are done, checked and failed: file 1 is done, files 1 and 4 matched on each
    // target that needed them, and files 2 and 3 failed.
    EXPECT_EQ(countsOf(ledger, plan), (Counts{1, 2, 2}));
    // A file whose copies all matched but that failed when named is not counted as checked.
    update(ledger, E::checkedOf(2, 0));
    update(ledger, E::checkedOf(2, 1));
    EXPECT_EQ(countsOf(ledger, plan), (Counts{1, 2, 2}));
}

TEST(ImportProgress, ProgressLine) {
    const QDateTime started(QDate(2026, 3, 14), QTime(14, 2));
    // Time left is the elapsed time scaled by what remains: 40 s for 25 of 100 leaves 40 × 75 / 25
    // = 120 s, about 2 min. Two seconds in, no estimate is given yet, and stopping replaces both
    // the estimate and the ticks. The ticks are one per target plus the match, with zero targets
    // worded like one.
    const struct {
        int elapsed;
        std::int64_t done, total;
        bool stopping;
        int targets;
        QString text;
    } cases[] = {
        {40, 25, 100, false, 2, "Started 14:02 · about 2 min left · a photo is safe once it has all three ticks"},
        {59, 50, 100, false, 1, "Started 14:02 · less than a minute left · a photo is safe once it has both ticks"},
        {150, 50, 100, false, 1, "Started 14:02 · about 3 min left · a photo is safe once it has both ticks"},
        {90, 50, 100, false, 0, "Started 14:02 · about 2 min left · a photo is safe once it has both ticks"},
        {2, 50, 100, false, 1, "Started 14:02 · a photo is safe once it has both ticks"},
        {60, 0, 100, true, 2, "Started 14:02 · stopping after this photo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(progressText(started, started.addSecs(c.elapsed), c.done, c.total, c.stopping, c.targets), c.text);
    }
}

TEST(ImportProgress, AllSafeOnlyWhenNothingIsMissing) {
    ImportPlan plan;
    for (int i = 0; i < 3; ++i) plan.files.push_back({QString("/c/%1.JPG").arg(i), QString(), 1, 1, {}});
    ImportTarget t;
    t.names = {{0, "0.JPG"}, {1, "1.JPG"}};
    t.present = {2};  // imported earlier: not counted against it
    plan.targets.push_back(t);
    ImportEngine::Result clean;
    clean.copied = {0, 1};
    EXPECT_TRUE(allSafe(plan, clean));

    // Each variant departs from the clean result in one thing, so each condition has to be enough
    // by itself to deny the verdict.
    ImportEngine::Result failed = clean, stopped = clean, halted = clean, short_ = clean;
    failed.failed[1] = "x";
    stopped.stopped = true;
    halted.halted = "The card was taken out before the import finished.";
    short_.copied = {0};
    for (const auto* r : {&failed, &stopped, &halted, &short_}) EXPECT_FALSE(allSafe(plan, *r));
    // The result is still the clean one here: a problem noted while planning is enough.
    plan.problems = {"Couldn't read “DCIM/bad”"};
    EXPECT_FALSE(allSafe(plan, clean));
    plan.problems.clear();
    plan.targets[0].present.remove(2);  // a file no name could be given: nothing failed, yet it is not there
    EXPECT_FALSE(allSafe(plan, clean));
}
