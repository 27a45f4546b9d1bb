/*
 * Renames real files in a test folder and checks what is there afterwards, by name and by content.
 * Renamer::perform either returns with the whole list renamed or throws a RenameProblem, whose
 * stranded list tells which files could not be put back and where they are now. The files get
 * contents that tell them apart, so a swapped or overwritten file shows up. The last test repeats
 * one rename under many patterns of failing calls.
 */
#include "fileops/Renamer.h"
#include "FaultyFileSystem.h"
#include "TestFolder.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Hidden and system entries are included so that a leftover temporary file would show, and sorting
// by name makes two listings comparable.
QStringList listing(const TestFolder& dir) {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot, QDir::Name);
}
// Builds the list that undoes a rename: the last move comes first, and each one goes from its new
// name to its old one.
std::vector<FileMove> reversed(const std::vector<FileMove>& moves) {
    std::vector<FileMove> back;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) back.push_back({it->to, it->from});
    return back;
}
}  // namespace

TEST(Renamer, RenamesAllAndUndoes) {
    TestFolder dir;
    for (const char* n : {"KT1_0001.CR3", "KT1_0001.JPG", "KT1_0001.xmp", "KT1_0002.CR3", "other.JPG"})
        dir.write(n, n);
    const std::vector<FileMove> moves{
        {dir.file("KT1_0001.CR3"), dir.file("ivy-marsh-10001.CR3")},
        {dir.file("KT1_0001.xmp"), dir.file("ivy-marsh-10001.xmp")},
        {dir.file("KT1_0001.JPG"), dir.file("ivy-marsh-10001.JPG")},
        {dir.file("KT1_0002.CR3"), dir.file("ivy-marsh-10002.CR3")}};
    const QStringList before = listing(dir);
    Renamer::perform(moves);
    EXPECT_EQ(listing(dir), QStringList({"ivy-marsh-10001.CR3", "ivy-marsh-10001.JPG", "ivy-marsh-10001.xmp",
                                         "ivy-marsh-10002.CR3", "other.JPG"}));
    // The content is still the old name, which proves which file arrived here.
    EXPECT_EQ(readAll(dir.file("ivy-marsh-10001.xmp")), "KT1_0001.xmp");
    Renamer::perform(reversed(moves));
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(readAll(dir.file("KT1_0002.CR3")), "KT1_0002.CR3");
    // An empty list must simply return; an exception would fail the test.
    Renamer::perform({});
}

TEST(Renamer, SwapsNamesAndChangesCase) {
    TestFolder dir;
    dir.write("x.JPG", "first");
    dir.write("y.JPG", "second");
    dir.write("img_0001.CR3", "raw");
    // When perform is called, x.JPG and y.JPG are each the target of the other, so renaming them
    // one after the other straight to their new names would lose a file or be refused.
    Renamer::perform({{dir.file("x.JPG"), dir.file("y.JPG")},
                      {dir.file("y.JPG"), dir.file("x.JPG")},
                      {dir.file("img_0001.CR3"), dir.file("IMG_0001.CR3")}});
    EXPECT_EQ(readAll(dir.file("y.JPG")), "first");
    EXPECT_EQ(readAll(dir.file("x.JPG")), "second");
    EXPECT_EQ(listing(dir), QStringList({"IMG_0001.CR3", "x.JPG", "y.JPG"}));
}

TEST(Renamer, ATakenNameStopsEverythingAndOverwritesNothing) {
    TestFolder dir;
    dir.write("KT1_0001.CR3", "a");
    dir.write("KT1_0001.xmp", "t");
    dir.write("KT1_0002.CR3", "c");
    dir.write("late-2.CR3", "in the way");
    const QStringList before = listing(dir);
    try {
        // The taken name is the target of the last move, so the first two moves are good on their
        // own and must still not remain in effect.
        Renamer::perform({{dir.file("KT1_0001.CR3"), dir.file("late-1.CR3")},
                          {dir.file("KT1_0001.xmp"), dir.file("late-1.xmp")},
                          {dir.file("KT1_0002.CR3"), dir.file("late-2.CR3")}});
        FAIL() << "renamed over a file";
    } catch (const RenameProblem& p) {
        EXPECT_EQ(p.message, "late-2.CR3 is already there");
        EXPECT_TRUE(p.everythingPutBack());
        // With nothing stranded, the full text adds nothing to the message.
        EXPECT_EQ(p.fullText(), p.message);
    }
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(readAll(dir.file("late-2.CR3")), "in the way");
    EXPECT_EQ(readAll(dir.file("KT1_0002.CR3")), "c");
}

TEST(Renamer, AMissingSourceNamesTheFileAndTheReason) {
    TestFolder dir;
    dir.write("a.JPG", "a");
    try {
        // The first move could succeed alone. The listing below shows a.JPG under its old name, so
        // the missing second file held it back too.
        Renamer::perform({{dir.file("a.JPG"), dir.file("b.JPG")}, {dir.file("gone.JPG"), dir.file("c.JPG")}});
        FAIL();
    } catch (const RenameProblem& p) {
        EXPECT_EQ(p.message, "Couldn’t rename gone.JPG (No such file or directory)");
        EXPECT_EQ(p.debugText(), "RenameProblem(message: \"Couldn’t rename gone.JPG (No such file or directory)\")");
    }
    EXPECT_EQ(listing(dir), QStringList({"a.JPG"}));
}

namespace {
// Calls are counted from 1. The set names single calls that fail, and diesAt is the first call
// from which they keep failing, with 0 meaning there is no such point.
struct Faults {
    std::set<long> failing;
    long diesAt = 0;
    std::string describe() const {
        std::string d = "failing calls";
        for (long c : failing) d += " " + std::to_string(c);
        if (diesAt) d += ", every call from " + std::to_string(diesAt);
        return d;
    }
};

// Every way a rename of four files (one pair of names swapped) can meet failing calls:
// one failure, a failure followed by a failure while putting back, and a drive that stops
// answering at some point.
std::vector<Faults> renameFaults() {
    const long steps = 9;  // four renames out, four in, one folder sync
    std::vector<Faults> all;
    // Going one past the last step adds a run in which a rename without trouble never meets the
    // failure.
    for (long a = 1; a <= steps + 1; ++a) {
        all.push_back({{a}, 0});
        all.push_back({{}, a});
        // The second failure falls on one of the eight calls after the first: for a = 3 these are
        // calls 4 to 11. That makes ten fault patterns for each a, 100 in all.
        for (long b = a + 1; b <= a + 8; ++b) all.push_back({{a, b}, 0});
    }
    return all;
}
}  // namespace

// Whatever fails, each file ends under its old name with its own content, or the problem
// says exactly where it is; a rename that reports success has renamed everything.
TEST(Renamer, AFailureAtEveryStepLeavesOldNamesOrSaysWhereEachFileIs) {
    const QStringList names{"a.CR3", "a.xmp", "b.CR3", "c.JPG"};
    for (const Faults& faults : renameFaults()) {
        SCOPED_TRACE(faults.describe());
        TestFolder dir;
        for (const QString& n : names) dir.write(n, n.toUtf8());
        // The last two moves swap b.CR3 and c.JPG, so their targets are occupied at the start.
        // Each file contains its own old name, which lets the checks below follow it anywhere.
        const std::vector<FileMove> moves{{dir.file("a.CR3"), dir.file("n.CR3")},
                                          {dir.file("a.xmp"), dir.file("n.xmp")},
                                          {dir.file("b.CR3"), dir.file("c.JPG")},
                                          {dir.file("c.JPG"), dir.file("b.CR3")}};
        FaultyFileSystem fs(faults.failing, faults.diesAt);
        try {
            Renamer::perform(moves, fs);
            // Only the closing folder sync may fail unreported: the renames are done by then.
            EXPECT_EQ(readAll(dir.file("n.CR3")), "a.CR3");
            EXPECT_EQ(readAll(dir.file("n.xmp")), "a.xmp");
            EXPECT_EQ(readAll(dir.file("c.JPG")), "b.CR3");
            EXPECT_EQ(readAll(dir.file("b.CR3")), "c.JPG");
        } catch (const RenameProblem& p) {
            std::map<QString, QString> at;  // old path -> where it is now
            for (const auto& [from, now] : p.stranded) at[from] = now;
            for (const QString& n : names) {
                const QString old = dir.file(n);
                // A file that is not reported as stranded has to be under its old name.
                const QString now = at.count(old) ? at[old] : old;
                EXPECT_EQ(readAll(now), n.toUtf8()) << n.toStdString() << " is not at " << now.toStdString();
                if (at.count(old)) {
                    // Knowing the place in the list is not enough: the text shown to the user must
                    // contain the path as well.
                    EXPECT_TRUE(p.fullText().contains(now));
                }
            }
            // Files at their old names plus the ones reported elsewhere: nothing else is there.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), names.size());
            // One failing call leaves the calls for putting back working, so nothing may be
            // stranded. Runs with diesAt have an empty set and are not held to this.
            if (faults.failing.size() == 1) {
                EXPECT_TRUE(p.everythingPutBack());
            }
        }
    }
}
