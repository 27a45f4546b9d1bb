/*
 * Checks how one file's progress turns into the cells of the ledger: a mark for each drive and a
 * last column for the whole file. The helpers build a plan and hand-made progress states, which go
 * straight into drive and match without a window or an import. A null state stands for a file that
 * has not started. Both tables rest on one rule: a tick is shown only where a good copy really
 * stays.
 */
#include "importwindow/LedgerCells.h"
#include <gtest/gtest.h>

using namespace LedgerCells;
using ImportProgress::LedgerState;

namespace {
// Two files on a card, a main drive and a backup: file 0 goes to both; file 1 is already
// on the main drive from an earlier import and only the backup still needs it.
ImportPlan twoDrives() {
    // Target 0 is the main drive and target 1 the backup; the tests and the checked and placed
    // sets use these numbers.
    ImportPlan plan;
    plan.files = {{"/c/A.JPG", "A.JPG", 10, 1, {}}, {"/c/B.JPG", "B.JPG", 10, 1, {}}};
    ImportTarget main, backup;
    main.names = {{0, "A.JPG"}};
    main.present = {1};
    backup.names = {{0, "A.JPG"}, {1, "B.JPG"}};
    plan.targets = {main, backup};
    return plan;
}

LedgerState writing(double fraction) {
    LedgerState s;
    s.writing = fraction;
    return s;
}

LedgerState failed(ImportFailure::Kind kind, const QString& message, QSet<int> checked = {}, QSet<int> placed = {}) {
    LedgerState s;
    // The file counts as fully written, so the outcome rests on the failure and on which drives
    // were checked or placed.
    s.writing = 1;
    s.checked = checked;
    s.placed = placed;
    s.failure = message;
    s.failureKind = kind;
    return s;
}
}  // namespace

TEST(LedgerCells, ADriveTicksOnlyWhereACheckedCopyStays) {
    const ImportPlan plan = twoDrives();
    LedgerState done = writing(1);
    done.done = true;
    LedgerState matchedBoth = writing(1);
    // Matched on both drives but placed on neither, and not done: the state just before the copies
    // get their names.
    matchedBoth.checked = {0, 1};
    const LedgerState backupMismatch =
        failed(ImportFailure::mismatch, "The copy of A.JPG on BACKUP didn't match the card", {0});
    const LedgerState namingFailedOnBackup =
        failed(ImportFailure::write, "Couldn't name the copy A.JPG on BACKUP", {0, 1}, {0});
    const LedgerState partial = writing(0.4);
    const LedgerState unreadable = failed(ImportFailure::read, "Couldn't read B.JPG");
    // The same state is asked about for both drives where they differ. After the naming failure
    // the main drive keeps its tick, since 0 is in placed, while the backup gets a cross although
    // its copy had matched.
    const struct {
        const char* what;
        const LedgerState* state;
        int file, target;
        Drive expected;
    } cases[] = {
        {"not started", nullptr, 0, 0, Drive::waiting},
        {"being written", &partial, 0, 1, Drive::writing},
        {"matched but not yet named shows the full bar", &matchedBoth, 0, 0, Drive::writing},
        {"done", &done, 0, 1, Drive::tick},
        // The main copy matched, but nothing was named when the backup's failed: no copy stays.
        {"matched on main, backup failed: main", &backupMismatch, 0, 0, Drive::cross},
        {"matched on main, backup failed: backup", &backupMismatch, 0, 1, Drive::cross},
        {"placed on main before the backup failed", &namingFailedOnBackup, 0, 0, Drive::tick},
        {"not placed on the backup", &namingFailedOnBackup, 0, 1, Drive::cross},
        // The main drive had file 1 before: its earlier copy is safe whatever happens now.
        {"drive had it before, file failed", &unreadable, 1, 0, Drive::tick},
        {"drive had it before, not started", nullptr, 1, 0, Drive::tick},
        {"the drive that needed it, failed", &unreadable, 1, 1, Drive::cross},
        {"no such drive", &done, 0, 5, Drive::waiting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The plan is needed as well as the state: only its present list tells that the main drive
        // held file 1 beforehand. A target beyond the list, such as 5, gives waiting even for a
        // finished file.
        EXPECT_EQ(drive(c.state, plan, c.file, c.target), c.expected);
    }
}

TEST(LedgerCells, TheLastColumnTakesTheFailuresKindNotItsWords) {
    LedgerState done = writing(1);
    done.done = true;
    // Writing at 0.5 still waits, and at exactly 1 the column turns to checking. Two different
    // mismatch messages give the same result, because the kind decides; read and write failures
    // both end as not copied.
    const struct {
        const char* what;
        std::optional<LedgerState> state;
        Match expected;
        QString text;
    } cases[] = {
        {"not started", std::nullopt, Match::waiting, "—"},
        {"half written", writing(0.5), Match::waiting, "—"},
        {"written, being read back", writing(1), Match::checking, "checking"},
        {"done", done, Match::tick, ""},
        {"read-back mismatch", failed(ImportFailure::mismatch, "The copy of A.JPG on BACKUP didn't match the card"),
         Match::didntMatch, "Didn’t match, not kept"},
        {"unreadable read-back", failed(ImportFailure::mismatch, "Couldn't read back the copy of A.JPG on BACKUP"),
         Match::didntMatch, "Didn’t match, not kept"},
        // The word "match" in a file's name says nothing about why it failed.
        {"a file named after a match", failed(ImportFailure::read, "Couldn't read matchday_01.jpg"), Match::notCopied,
         "Not copied"},
        {"disk full", failed(ImportFailure::write, "Couldn't finish writing A.JPG to BACKUP"), Match::notCopied,
         "Not copied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional becomes the null pointer that means not started.
        const Match m = match(c.state ? &*c.state : nullptr);
        EXPECT_EQ(m, c.expected);
        EXPECT_EQ(text(m), c.text);
    }
}
