/*
 * Tests the helpers that judge an import: reproducible file contents, a textual snapshot of a
 * card, and checks of copies, dates and leftovers against a plan and its result. Each test builds
 * its files in a TestFolder and compares snapshots or verdicts before and after one deliberate
 * change. Timestamps are set explicitly once the files exist, since creating or writing them would
 * renew the times. One test runs a real scan, plan and import to show that the card's snapshot
 * stays the same.
 */
#include "import/CardScanner.h"
#include "import/ImportPlanner.h"
#include "selftest/ImportChecks.h"
#include "TestFolder.h"
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {
void stamp(const QString& path, double seconds) {
    // The first element is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time. A value of 1795000001.4 splits into 1795000001 seconds and about
    // 400,000,000 nanoseconds.
    const timespec t[2] = {{0, UTIME_OMIT}, {time_t(seconds), long((seconds - std::floor(seconds)) * 1e9)}};
    ::utimensat(AT_FDCWD, path.toUtf8().constData(), t, 0);
}
}  // namespace

TEST(ImportChecksSupport, BytesAreTheFixedSequence) {
    // The second argument selects the sequence. The literal bytes pin the generator down, so
    // changing its output fails here even if it still repeats itself.
    EXPECT_EQ(ImportChecks::bytes(8, 1).toHex(' '), "42 46 74 1e 2b da 91 dd");
    EXPECT_EQ(ImportChecks::bytes(8, 2).toHex(' '), "47 2e 68 88 49 55 5d 2c");
    EXPECT_TRUE(ImportChecks::bytes(0, 7).isEmpty());
}

// Keeps only the lines for files. A folder's first field ends in a slash, as in
// "DCIM/|1795000000.0|...".
QStringList fileLines(const QStringList& snapshot) {
    QStringList out;
    for (const QString& line : snapshot)
        if (!line.section('|', 0, 0).endsWith('/')) out << line;
    return out;
}

TEST(ImportChecksSupport, SnapshotSkipsSystemItemsOnlyWhenAsked) {
    TestFolder dir;
    dir.write("card/.Spotlight-V100/store.db");
    dir.write("card/DCIM/.DS_Store");
    dir.write("card/DCIM/._A.CR3");
    const QString info = dir.write("card/MISC/info.txt", ImportChecks::bytes(900000, 3));
    stamp(info, 1795000007);
    const QStringList on = fileLines(ImportChecks::snapshot(dir.file("card"), true));
    ASSERT_EQ(on.size(), 1);
    EXPECT_TRUE(on[0].startsWith("info.txt|900000|1795000007.0|"));
    // The fourth field of a file's line is 64 characters long, the length of a SHA-256 digest in
    // hex.
    EXPECT_EQ(on[0].section('|', 3, 3).size(), 64);
    // Without the filter, the three system files join info.txt.
    EXPECT_EQ(fileLines(ImportChecks::snapshot(dir.file("card"), false)).size(), 4);

    const QStringList before = ImportChecks::snapshot(dir.file("card"), true);
    // Even a file of zero bytes has to alter the snapshot.
    dir.write("card/DCIM/new.CR3", "");
    EXPECT_NE(ImportChecks::snapshot(dir.file("card"), true), before);
}

TEST(ImportChecksSupport, SnapshotSeesAccessTimesOfFoldersAndFiles) {
    TestFolder dir;
    dir.write("card/DCIM/100CANON/A.CR3", ImportChecks::bytes(1000, 1));
    dir.mkdir("card/lost+found");
    // As a camera leaves a card: every access time older than its modification time, so
    // that any listing or read would update it.
    for (const char* p : {"card", "card/DCIM", "card/DCIM/100CANON", "card/DCIM/100CANON/A.CR3", "card/lost+found"}) {
        const timespec t[2] = {{1700000000, 0}, {1795000000, 0}};
        ::utimensat(AT_FDCWD, dir.file(p).toUtf8().constData(), t, 0);
    }
    const QStringList before = ImportChecks::snapshot(dir.file("card"), false);
    // Two folders below the card, one file, the empty lost+found and the card's own root make five
    // lines.
    ASSERT_EQ(before.size(), 5);
    EXPECT_TRUE(before.contains("DCIM/|1795000000.0|1700000000.000000000")) << before.join('\n').toStdString();
    EXPECT_EQ(ImportChecks::snapshot(dir.file("card"), false), before);  // taking it touches nothing

    for (const char* planted : {"card/lost+found", "card/DCIM/100CANON/A.CR3", "card"}) {
        SCOPED_TRACE(planted);
        // Only the access time moves, by 100 seconds, and the modification time is left out. A
        // difference in the snapshot can thus come from nothing but the access time.
        const timespec t[2] = {{1700000100, 0}, {0, UTIME_OMIT}};
        ::utimensat(AT_FDCWD, dir.file(planted).toUtf8().constData(), t, 0);
        EXPECT_NE(ImportChecks::snapshot(dir.file("card"), false), before);
        // Restoring the old time gives the next round the same starting point, so each planted
        // change is tested alone.
        const timespec back[2] = {{1700000000, 0}, {0, UTIME_OMIT}};
        ::utimensat(AT_FDCWD, dir.file(planted).toUtf8().constData(), back, 0);
        EXPECT_EQ(ImportChecks::snapshot(dir.file("card"), false), before);
    }
}

TEST(ImportChecksSupport, AnImportLeavesEveryAccessTimeOnTheCardAsItWas) {
    TestFolder dir;
    dir.write("card/DCIM/100CANON/A.CR3", ImportChecks::bytes(300000, 1));
    dir.write("card/DCIM/100CANON/A.JPG", ImportChecks::bytes(90000, 2));
    dir.write("card/PRIVATE/M4ROOT/CLIP/C0001.MP4", ImportChecks::bytes(5000, 3));
    dir.mkdir("card/lost+found");
    for (const char* p : {"card", "card/DCIM", "card/DCIM/100CANON", "card/DCIM/100CANON/A.CR3", "card/DCIM/100CANON/A.JPG",
                          "card/PRIVATE", "card/PRIVATE/M4ROOT", "card/PRIVATE/M4ROOT/CLIP",
                          "card/PRIVATE/M4ROOT/CLIP/C0001.MP4", "card/lost+found"}) {
        const timespec t[2] = {{1700000000, 0}, {1795000000, 0}};
        ::utimensat(AT_FDCWD, dir.file(p).toUtf8().constData(), t, 0);
    }
    const ImportSource card{dir.file("card"), "EOS_DIGITAL", true, QString("X")};
    const QStringList before = ImportChecks::snapshot(card.root, false);
    // Both destinations lie beside the card folder, not inside it, so writing the copies cannot
    // alter the card's snapshot.
    const ImportPlan plan = ImportPlanner::plan(card, CardScanner::scan(card), "Job", {dir.file("main"), dir.file("backup")});
    ImportEngine engine(plan);
    const auto result = engine.run([](const ImportEngine::Event&) {});
    // Without this, an import that copied nothing would leave the card untouched and pass.
    ASSERT_EQ(result.copied.size(), 3u);
    EXPECT_EQ(ImportChecks::snapshot(card.root, false), before);
}

TEST(ImportChecksSupport, FlipByteCountAndLeftovers) {
    TestFolder dir;
    const QString small = dir.write("small", QByteArray(100, 'a'));
    // The byte at index 100 is the one inverted. A file of 100 bytes ends at index 99 and stays as
    // it was, while one of 101 bytes has its last byte changed. A second flip restores it.
    ImportChecks::flipByte(small);
    EXPECT_EQ(readAll(small), QByteArray(100, 'a'));
    const QString big = dir.write("big", QByteArray(101, 'a'));
    ImportChecks::flipByte(big);
    EXPECT_EQ(readAll(big), QByteArray(100, 'a') + char(~'a'));
    ImportChecks::flipByte(big);
    EXPECT_EQ(readAll(big), QByteArray(101, 'a'));

    dir.write("f/a.CR3");
    dir.write("f/.hidden");
    dir.write("f/receipt.txt");
    // Neither the hidden file nor receipt.txt counts as a photo.
    EXPECT_EQ(ImportChecks::photoCount(dir.file("f")), 1);

    ImportPlan plan;
    ImportTarget t;
    t.folder = dir.file("f");
    plan.targets = {t};
    // The hidden file and the receipt are no leftovers; the partial file added below is.
    EXPECT_TRUE(ImportChecks::noLeftovers(plan));
    dir.write("f/.a.CR3.quillmoor-partial");
    EXPECT_FALSE(ImportChecks::noLeftovers(plan));
}

TEST(ImportChecksSupport, CopiesAndDatesAgainstTheCard) {
    TestFolder dir;
    const QString card = dir.write("card/A.CR3", ImportChecks::bytes(5000, 1));
    const QString copy = dir.write("dest/A.CR3", ImportChecks::bytes(5000, 1));
    ImportPlan plan;
    plan.files = {{card, "A.CR3", 5000, 1795000000, {}}};
    ImportTarget t;
    t.folder = dir.file("dest");
    // The 0 is an index into plan.files; the result's copied, hashes and saved entries use the
    // same index.
    t.names = {{0, "A.CR3"}};
    plan.targets = {t};
    ImportEngine::Result result;
    EXPECT_FALSE(ImportChecks::copiesMatch(plan, result));  // something new, nothing copied
    result.copied = {0};
    result.hashes = {{0, *ImportChecks::hashOf(card)}};
    result.saved = {{{0, "A.CR3"}}};
    EXPECT_TRUE(ImportChecks::copiesMatch(plan, result));
    // The copy keeps its 5000 bytes, so only comparing contents can reveal the change.
    ImportChecks::flipByte(copy);
    EXPECT_FALSE(ImportChecks::copiesMatch(plan, result));

    // The plan gives 1795000000 as the file's date: 1.4 seconds off is accepted and 1.5 is not.
    // The copy still has its flipped byte, so this check ignores contents.
    stamp(copy, 1795000001.4);
    EXPECT_TRUE(ImportChecks::datesKept(plan, result));
    stamp(copy, 1795000001.5);
    EXPECT_FALSE(ImportChecks::datesKept(plan, result));
    // A target with no saved file fails the check instead of passing because there was nothing to
    // compare.
    result.saved = {{}};
    EXPECT_FALSE(ImportChecks::datesKept(plan, result));
}
