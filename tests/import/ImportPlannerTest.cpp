/*
 * Runs the scanner and the planner on real files in a temporary folder and checks what each
 * destination would get: a name for a file to copy, a place in the present set, or a reason for
 * being left out. The fixture writes card files, plans an import of them into a folder below each
 * base, and can add lines to a folder's import record. Plans refer to files by their index, so the
 * tests look a file up by its relative path first.
 */
#include "import/CardScanner.h"
#include "import/ImportPlanner.h"
#include "import/ImportRecord.h"
#include "BindMount.h"
#include "FakeVolumes.h"
#include "ImportFixtures.h"
#include <QFile>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
struct Planner : ::testing::Test {
    TestFolder dir;
    ImportSource source;
    void SetUp() override {
        source = {dir.file("card"), "EOS_DIGITAL", true, QString("CARD-1")};
        dir.mkdir("card/DCIM");
    }
    QString cardFile(const QString& rel, qsizetype size, quint32 seed) {
        // Each seed gives its own bytes and its own time, 7 seconds apart, so two card files of
        // the same name and size still have different keys.
        return writeFile(dir, "card/" + rel, size, seed, 1795000000 + seed * 7);
    }
    ImportPlan plan(const QStringList& bases, const QString& folder = "Job") {
        return ImportPlanner::plan(source, CardScanner::scan(source), folder, bases);
    }
    int index(const ImportPlan& p, const QString& rel) {
        for (int i = 0; i < int(p.files.size()); ++i)
            if (p.files[i].relative == rel) return i;
        // An index of -1 means the scan didn't list the path; it matches no entry in the plan's
        // maps.
        return -1;
    }
    // Writes only the record line, never a copy, so whatever the planner then says about the file
    // comes from the record.
    void record(const QString& folder, const SourceFile& f, double t, std::optional<QString> v, QString c = "EOS_DIGITAL") {
        QDir().mkpath(folder);
        ImportRecordLine l{f.key(), f.name(), f.size, f.modified, QString(64, '0'), f.name(), t, c, v};
        ImportRecord::append({l}, folder + "/" + importRecordName);
    }
};
}  // namespace

// The ten files are 101 to 110 bytes long, 1055 in all. A destination with no record and no copies
// needs every one of them.
TEST_F(Planner, FirstImportThenRecordedFilesArePresentEvenWhenDeleted) {
    std::int64_t sum = 0;
    for (int n = 1; n <= 10; ++n) {
        cardFile(QString("DCIM/100EOSR5/KT1_%1.CR3").arg(n, 4, 10, QChar('0')), 100 + n, quint32(n));
        sum += 100 + n;
    }
    const QStringList bases = {dir.file("main"), dir.file("backup")};
    ImportPlan p = plan(bases);
    ASSERT_EQ(p.targets.size(), 2u);
    EXPECT_EQ(p.targets[0].folder, dir.file("main/Job"));
    EXPECT_EQ(p.newIndices().size(), 10u);
    EXPECT_TRUE(p.targets[0].present.isEmpty());
    EXPECT_EQ(p.targets[0].renamed, 0);
    EXPECT_EQ(p.targets[1].bytes, sum);
    EXPECT_FALSE(p.lastImport);

    // The main folder's record knows every file; the copies themselves are gone.
    for (const auto& f : p.files) record(dir.file("main/Job"), f, 1795001000 + f.size, QString("CARD-1"));
    // This line is newer than all the others but belongs to another volume, so it must not become
    // the card's last import. That stays 1795001000 + 110, from the largest file.
    record(dir.file("main/Job"), p.files[0], 1799999999, QString("OTHER-CARD"));
    ImportPlan again = plan({dir.file("main")});
    EXPECT_TRUE(again.newIndices().empty());
    EXPECT_EQ(again.doneIndices().size(), 10u);
    ASSERT_TRUE(again.lastImport);
    EXPECT_DOUBLE_EQ(*again.lastImport, 1795001110);  // the latest line of this card only

    // A backup added later catches up on everything.
    ImportPlan withBackup = plan(bases);
    // The main folder has nothing to copy, yet all ten files are new to the plan because the
    // backup lacks them.
    EXPECT_TRUE(withBackup.targets[0].names.isEmpty());
    EXPECT_EQ(withBackup.backupCatchUp(), 10);

    // A folder source is matched by name.
    source = {dir.file("card"), "EOS_DIGITAL", false, std::nullopt};
    EXPECT_TRUE(plan({dir.file("main")}).lastImport);
    source.name = "Elsewhere";
    EXPECT_FALSE(plan({dir.file("main")}).lastImport);
    // Without a destination no file is waiting for a name, so all ten count as done.
    EXPECT_TRUE(plan({}).newIndices().empty());
    EXPECT_EQ(plan({}).doneIndices().size(), 10u);
}

// There is no import record here, so presence is decided by comparing files. A name is taken when
// another file in the folder or in the same import has it, in any letter case, and the new file
// gets "-2" before its extension.
TEST_F(Planner, NamesAvoidClashesAndKeepPairsTogether) {
    const QString raw4 = cardFile("DCIM/100EOSR5/KT1_0004.CR3", 400, 5);
    cardFile("DCIM/100EOSR5/KT1_0003.CR3", 300, 3);
    cardFile("DCIM/100EOSR5/KT1_0003.JPG", 120, 4);
    cardFile("DCIM/100EOSR5/KT1_0001.CR3", 900, 1);
    cardFile("DCIM/101EOSR5/KT1_0001.CR3", 500, 11);
    cardFile("DCIM/101EOSR5/kt1_0005.jpg", 50, 12);
    const QString raw6 = cardFile("DCIM/101EOSR5/KT1_0006.CR3", 60, 13);
    QDir().mkpath(dir.file("dest/Job"));
    QFile::copy(raw4, dir.file("dest/Job/KT1_0004.CR3"));            // identical: present
    // QFile::link makes a symbolic link, so this entry leads back to the card. It takes the name
    // without counting as a copy, and the file becomes KT1_0006-2.CR3.
    QFile::link(raw6, dir.file("dest/Job/KT1_0006.CR3"));            // a link to the card's file is no copy
    dir.write("dest/Job/KT1_0003.JPG", seeded(120, 99));              // same size, other bytes
    dir.write("dest/Job/KT1_0005.JPG", "different case, different file");

    const ImportPlan p = plan({dir.file("dest")});
    const ImportTarget& t = p.targets[0];
    const struct {
        const char* relative;
        const char* name;  // nullptr: present
    } expected[] = {
        {"DCIM/100EOSR5/KT1_0001.CR3", "KT1_0001.CR3"},   {"DCIM/100EOSR5/KT1_0003.CR3", "KT1_0003-2.CR3"},
        {"DCIM/100EOSR5/KT1_0003.JPG", "KT1_0003-2.JPG"}, {"DCIM/100EOSR5/KT1_0004.CR3", nullptr},
        {"DCIM/101EOSR5/KT1_0001.CR3", "KT1_0001-2.CR3"}, {"DCIM/101EOSR5/kt1_0005.jpg", "kt1_0005-2.jpg"},
        {"DCIM/101EOSR5/KT1_0006.CR3", "KT1_0006-2.CR3"},
    };
    // KT1_0003.CR3 has no clash of its own, but its JPG does, so both take "-2" and remain a pair.
    for (const auto& e : expected) {
        const int i = index(p, e.relative);
        ASSERT_GE(i, 0) << e.relative;
        if (e.name) EXPECT_EQ(t.names.value(i), e.name) << e.relative;
        else EXPECT_TRUE(t.present.contains(i) && !t.names.contains(i)) << e.relative;
    }
    // Five files took "-2". The bytes leave out the 400 of KT1_0004.CR3, which is already there,
    // and come to 1930.
    EXPECT_EQ(t.renamed, 5);
    EXPECT_EQ(t.bytes, 900 + 300 + 120 + 500 + 50 + 60);
}

TEST_F(Planner, TheCardsOwnFilesAreNeverInTheFolder) {
    // The import folder shows the card's own files: through a link, a bind mount, or a hard
    // link of one file. None of them is a copy, however identical its bytes.
    const QString raw = cardFile("DCIM/100CANON/IMG_0001.CR3", 400, 1);
    cardFile("DCIM/100CANON/IMG_0002.JPG", 200, 2);
    dir.mkdir("linked");
    QFile::link(dir.file("card/DCIM/100CANON"), dir.file("linked/Job"));
    dir.mkdir("hard/Job");
    // A hard link is a second name for the same file on disk, with no link to follow, so comparing
    // paths could not tell that it is the card's own.
    ASSERT_EQ(::link(QFile::encodeName(raw).constData(), QFile::encodeName(dir.file("hard/Job/IMG_0001.CR3")).constData()), 0);
    const BindMount bound(dir.file("card/DCIM/100CANON"), dir.file("bound/Job"));
    QStringList bases = {dir.file("linked"), dir.file("hard")};
    // Mounting may not be permitted where the tests run; the other two bases are checked either
    // way.
    if (bound.made()) bases << dir.file("bound");
    const ImportPlan p = plan(bases);
    for (const ImportTarget& t : p.targets) {
        SCOPED_TRACE(t.base.toStdString());
        EXPECT_TRUE(t.present.isEmpty());
        // Both files still need copying to each base, including IMG_0002.JPG, which the hard-link
        // folder doesn't hold at all.
        EXPECT_EQ(t.names.size(), 2);
    }
    EXPECT_TRUE(p.doneIndices().empty());
    // GTEST_SKIP returns from the test, so it comes after the checks that need no mount.
    if (!bound.made()) GTEST_SKIP() << "no bind mount here (" << bound.problem.toStdString() << "); the links were checked";
}

TEST_F(Planner, NamesThatDifferOnlyInCaseAreLeftOutWithThatReason) {
    // The temporary folder must tell letter case apart; otherwise the second write would replace
    // the first file and there would be no clash to find.
    cardFile("DCIM/100/a.JPG", 10, 1);
    cardFile("DCIM/100/a.jpg", 11, 2);
    cardFile("DCIM/100/a.CR3", 13, 4);  // their partner: the group stays together
    cardFile("DCIM/100/b.jpg", 12, 3);
    dir.mkdir("dest/Job");  // free names abound: the case is the only reason
    const ImportPlan p = plan({dir.file("dest")});
    const ImportTarget& t = p.targets[0];
    EXPECT_EQ(t.names.size(), 1);
    // A file left out is neither new nor done, so three of the four appear only among the unnamed.
    EXPECT_EQ(p.newIndices(), (std::vector<int>{index(p, "DCIM/100/b.jpg")}));
    EXPECT_TRUE(p.doneIndices().empty());
    EXPECT_EQ(p.unnamedIndices().size(), 3u);
    EXPECT_EQ(t.unnamed.value(index(p, "DCIM/100/a.JPG")),
              (LeftOut{LeftOut::letterCase, "not copied (its name differs from a.jpg only in letter case)"}));
    EXPECT_EQ(t.unnamed.value(index(p, "DCIM/100/a.jpg")),
              (LeftOut{LeftOut::letterCase, "not copied (its name differs from a.JPG only in letter case)"}));
    EXPECT_EQ(t.unnamed.value(index(p, "DCIM/100/a.CR3")).cause, LeftOut::letterCase);
    const QString partner = t.unnamed.value(index(p, "DCIM/100/a.CR3")).why;
    // The partner's reason names both clashing files, but in either order, so only the fixed parts
    // of the sentence are compared.
    EXPECT_TRUE(partner.startsWith("not copied (it goes with a.") && partner.contains("a.JPG") && partner.contains("a.jpg") &&
                partner.endsWith(", whose names differ only in letter case)"))
        << partner.toStdString();
}

TEST_F(Planner, RoomIsCheckedPerDrive) {
    FakeVolumes fake;
    cardFile("DCIM/100/A.CR3", 1000, 1);
    dir.mkdir("ssd");
    fake.add(dir.file("ssd"), "Backup SSD");
    ImportPlan p = plan({dir.file("ssd/main"), dir.file("ssd/backup")});
    // oneDrive needs at least two destinations on the same volume; a single destination, checked
    // below, doesn't set it.
    EXPECT_TRUE(p.oneDrive);  // two folders, one drive
    EXPECT_FALSE(plan({dir.file("main"), dir.file("ssd/backup")}).oneDrive);
    EXPECT_FALSE(plan({dir.file("ssd/main")}).oneDrive);
    EXPECT_TRUE(ImportPlanner::spaceProblems(p, 268435456).isEmpty());
    // The second argument raises the room demanded but isn't part of the figure shown: the message
    // says 2 KB, which is the 1000-byte file copied twice to the same drive.
    const QStringList problems = ImportPlanner::spaceProblems(p, 2305843009213693951);
    ASSERT_EQ(problems.size(), 1);  // one drive, both targets
    EXPECT_TRUE(problems[0].startsWith("Not enough room on Backup SSD: it needs 2 KB and has ")) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].endsWith(" free"));
    // A drive that gets no bytes is not reported, however large the second argument.
    for (auto& t : p.targets) t.bytes = 0;
    EXPECT_TRUE(ImportPlanner::spaceProblems(p, 2305843009213693951).isEmpty());
}
