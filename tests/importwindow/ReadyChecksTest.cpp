/*
 * Pins the rows, button label and footer that evaluate() gives for a set of import inputs, without
 * scanning or copying anything. The fixture sets up a card, a main folder and a folder name that
 * raise no objection; each test then changes some inputs, evaluates and compares the exact
 * wording. Plans are built by hand with makePlan. Inputs holds only a pointer to the plan, so a
 * test can alter the plan in place and evaluate again, but the plan has to outlive each call.
 */
#include "import/Cards.h"
#include "importwindow/ReadyChecks.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <QDateTime>
#include <gtest/gtest.h>

using namespace ReadyChecks;

namespace {
const QString lastCheck = "Every photo is checked against the card after copying";

// A plan of `files` files into one or two targets: `news` of them new in every target,
// the rest already there; `catchUp` more that only the backup still needs.
ImportPlan makePlan(int files, int news, int targets = 1, int catchUp = 0) {
    ImportPlan p;
    p.source.isCard = true;
    p.folderName = "Job";
    // The second field, the relative path, stays empty; tests whose rows quote that path replace
    // the entry.
    for (int i = 0; i < files; ++i) p.files.push_back({QString("/c/IMG_%1.JPG").arg(i), QString(), 10, 1, {}});
    for (int k = 0; k < targets; ++k) {
        ImportTarget t{QString("/t%1").arg(k), QString("/t%1/Job").arg(k), {}, {}, 0, 0, {}};
        for (int i = 0; i < files; ++i) {
            // The second target, k == 1, plays the backup. makePlan(12, 4, 2, 3) gives target 0
            // names for files 0 to 3 and target 1 names for files 0 to 6, so files 4 to 6 are
            // wanted by the backup alone and files 7 to 11 are present in both.
            const bool isNew = i < news || (k == 1 && i < news + catchUp);
            // An index goes into names or into present, not both. Tests that leave a file out have
            // to take it from where this put it first.
            if (isNew) t.names.insert(i, p.files[std::size_t(i)].name());
            else t.present.insert(i);
        }
        p.targets.push_back(t);
    }
    return p;
}

struct Checks : ::testing::Test {
    TestFolder dir;
    FakeVolumes fake;
    Inputs in;
    void SetUp() override {
        // Cleared here and again in TearDown, so that nothing Cards remembers passes from one test
        // to the next.
        Cards::forgetAll();
        // The folder really exists on disk while FakeVolumes presents it as a mounted volume,
        // which is what lets the destination test refuse paths on the card.
        dir.mkdir("card/DCIM");
        fake.add(dir.file("card"), "EOS_DIGITAL");
        in.source = ImportSource{dir.file("card"), "EOS_DIGITAL", true, QString("C1")};
        // The path is only named, not created. A main folder that does not exist yet is accepted,
        // unlike one below a mount point that is missing.
        in.main = dir.file("main");
        in.folderText = "Job";
        // Set although there is no plan yet: that combination reads as a card still being scanned.
        // The other way round, a plan without hasScan, keeps the import disabled.
        in.hasScan = true;
        // A fixed date, so the choice between “earlier today” and “earlier” does not depend on the
        // clock.
        in.today = QDate(2026, 3, 14);
    }
    void TearDown() override { Cards::forgetAll(); }
    std::vector<QString> texts(const Outcome& o) {
        std::vector<QString> out;
        for (const Row& r : o.rows) out.push_back(r.text);
        return out;
    }
};
}  // namespace

TEST_F(Checks, NothingChosenYet) {
    in.source.reset();
    in.main.reset();
    in.folderText = "";
    const Outcome o = evaluate(in);
    // The empty folder name gets no row of its own while there is no source. The missing source is
    // a neutral prompt, whereas the missing destination is a problem.
    ASSERT_EQ(o.rows.size(), 2u);
    EXPECT_EQ(o.rows[0], (Row{"Put a card in, or choose a folder of photos with Change…", neutral}));
    EXPECT_EQ(o.rows[1], (Row{"Choose where the photos go", problem}));
    EXPECT_TRUE(o.blocked);
    EXPECT_FALSE(o.importEnabled);
    EXPECT_EQ(o.buttonLabel, "Import");
    EXPECT_EQ(o.footer, "");
}

TEST_F(Checks, WhileTheCardIsReadOnlyBlockingRowsShow) {
    const Outcome o = evaluate(in);
    EXPECT_TRUE(o.rows.empty());
    // Not blocked and not enabled at once: blocked reports an objection to the inputs, while
    // importEnabled also needs the plan, so neither is simply the opposite of the other.
    EXPECT_FALSE(o.blocked);
    EXPECT_FALSE(o.importEnabled);
    EXPECT_EQ(o.footer, "Reading the card…");
}

// A folder chosen instead of a card is called what it is.
TEST_F(Checks, AFolderSourceIsNotCalledACard) {
    in.source = ImportSource{dir.file("shoot"), "shoot", false, std::nullopt};
    EXPECT_EQ(evaluate(in).footer, "Reading the source folder…");
    // With no new files all five are present in the target, which is what brings up the
    // “Everything” footer.
    const ImportPlan everything = makePlan(5, 0);
    in.plan = &everything;
    const Outcome o = evaluate(in);
    EXPECT_EQ(o.rows.back().text, "Every photo is checked against the source folder after copying");
    EXPECT_EQ(o.footer, "Everything in the source folder is already in this folder.");
}

TEST_F(Checks, FolderNamesThatBlock) {
    const ImportPlan plan = makePlan(3, 3);
    in.plan = &plan;
    // Spaces alone count as no name, a leading dot is refused in each of its three forms, and a
    // tab is refused even inside a name.
    for (const char* name : {"   ", "a/b", "a:b", ".x", ".", "..", "a\tb"}) {
        SCOPED_TRACE(name);
        in.folderText = QString::fromUtf8(name);
        const Outcome o = evaluate(in);
        // The plan is set, yet its rows about room, clashes and checking are held back while the
        // name is wrong.
        ASSERT_EQ(o.rows.size(), 1u);
        EXPECT_EQ(o.rows[0].text, "Give the folder a name (without / or :)");
        EXPECT_FALSE(o.importEnabled);
        EXPECT_EQ(o.buttonLabel, "Import 3 photos");  // the label ignores what blocks
    }
    // Spaces around a name do not block it, and neither does a space within it.
    in.folderText = "  a b ";
    EXPECT_TRUE(evaluate(in).importEnabled);
    // With the source gone as well, the prompt for a source is the only row, so the user is not
    // asked for a name before there is anything to import.
    in.source.reset();
    in.folderText = "";
    EXPECT_EQ(texts(evaluate(in)), std::vector<QString>{"Put a card in, or choose a folder of photos with Change…"});
}

TEST_F(Checks, DestinationsThatBlock) {
    const ImportPlan plan = makePlan(3, 3, 2);
    in.plan = &plan;
    // The slash in “main/” shows that two spellings of one folder count as the same. The two card
    // cases cover a folder deep inside the card and the card's own root. Each case sets one fault
    // and expects one row.
    const struct {
        std::optional<QString> main, backup;
        QString row;
    } cases[] = {
        {dir.file("main"), dir.file("main/"),
         "The main and backup copies are set to the same folder. Choose a different one for the backup."},
        {dir.file("main"), QString("/media/root/GONE/Photos"),
         "The backup drive isn’t connected. Plug it in, or remove the backup copy."},
        {QString("/mnt/quillmoor-gone"), std::nullopt,
         "The main drive isn’t connected. Plug it in, or choose another folder."},
        {dir.file("card/DCIM/x"), std::nullopt,
         "The main copy can’t go on a card. Choose a folder on your computer or another drive."},
        {dir.file("main"), dir.file("card"),
         "The backup copy can’t go on a card. Choose a folder on your computer or another drive."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        // Both destinations are assigned on every pass, so a backup from one case is cleared by
        // the nullopt of the next.
        in.main = c.main;
        in.backup = c.backup;
        const Outcome o = evaluate(in);
        EXPECT_EQ(texts(o), std::vector<QString>{c.row});
        EXPECT_TRUE(o.blocked);
        EXPECT_FALSE(o.importEnabled);
    }
}

TEST_F(Checks, WhatThePlanWillDo) {
    // Files 0 to 3 are new in both targets, 4 to 6 only in the backup, and 7 to 11 are in both
    // already. The button therefore counts 4 + 3 = 7 photos and the footer skips 12 - 7 = 5.
    ImportPlan plan = makePlan(12, 4, 2, 3);
    plan.targets[0].renamed = 1;
    // Three problems are listed and the rest are folded into one row, here 5 - 3 = 2 more.
    plan.problems = {"p1", "p2", "p3", "p4", "p5"};
    // A time on the same day as in.today gives “earlier today”; the day before, used further down,
    // gives plain “earlier”.
    plan.lastImport = QDateTime(in.today, QTime(9, 30)).toSecsSinceEpoch();
    in.plan = &plan;
    in.backup = dir.file("backup");
    Outcome o = evaluate(in);
    EXPECT_EQ(texts(o), (std::vector<QString>{
                            "There’s room on both drives",
                            "1 photo shares its name with a different photo already in the folder. It’ll get “-2” on the end, so nothing is overwritten.",
                            "3 photos are already in the main copy but not the backup, so they’ll be added to the backup.",
                            "p1", "p2", "p3", "…and 2 more that couldn’t be read", lastCheck}));
    EXPECT_EQ(o.rows[1].level, warn);
    EXPECT_EQ(o.rows[3].level, problem);
    EXPECT_TRUE(o.importEnabled);  // what couldn't be read never blocks
    EXPECT_EQ(o.buttonLabel, "Import 7 photos");
    EXPECT_EQ(o.footer, "7 new will be copied to both drives and checked. 5 were imported earlier today and are skipped.");

    // The targets now have 1 and 2 renamed files and the row says 2: the counts are not added up
    // to 3, since the same photo can be renamed in both.
    plan.targets[1].renamed = 2;
    // Exactly three problems fit, so the row that counts the remainder must disappear.
    plan.problems.resize(3);
    plan.lastImport = QDateTime(in.today.addDays(-1), QTime(9, 30)).toSecsSinceEpoch();
    // A space problem takes the place of the row saying there is room, and it blocks the import.
    // Unlike a bad folder name, it leaves the plan's other rows in view.
    in.spaceProblems = {"There isn’t room on Backup"};
    o = evaluate(in);
    EXPECT_EQ(texts(o), (std::vector<QString>{
                            "There isn’t room on Backup",
                            "2 photos share their names with a different photo already in the folder. They’ll get “-2” on the end, so nothing is overwritten.",
                            "3 photos are already in the main copy but not the backup, so they’ll be added to the backup.",
                            "p1", "p2", "p3", lastCheck}));
    EXPECT_TRUE(o.blocked);
    EXPECT_FALSE(o.importEnabled);
    EXPECT_EQ(o.footer, "7 new will be copied to both drives and checked. 5 were imported earlier and are skipped.");

    // Main and backup on one drive: two folders, not two drives.
    plan.oneDrive = true;
    // The space problem has to go first, or it would still stand where the row about room is
    // expected.
    in.spaceProblems.clear();
    o = evaluate(in);
    EXPECT_EQ(o.rows[0].text, "There’s room on the drive for both copies");
    EXPECT_EQ(o.footer, "7 new will be copied to both folders on one drive and checked. 5 were imported earlier and are skipped.");
}

// A card holding IMG_0001.JPG and IMG_0001.jpg: with IMG_0001.CR3, which goes with them, no
// folder can hold them under their names. They are never counted as imported.
TEST_F(Checks, FilesLeftOutAreNamedWithWhatToDoAndNeverCalledImported) {
    // Indexes 0 to 2 are the clashing group and 3 and 4 the ordinary photos; the loops below rely
    // on this order.
    const QStringList names = {"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.jpg", "IMG_0002.JPG", "IMG_0003.JPG"};
    // All three files are counted, but only the two names that differ in letter case are quoted;
    // the CR3 that goes with them is not.
    const QString caseRow = "3 files can’t be copied: names on the card differ only in letter case (IMG_0001.JPG, "
                            "IMG_0001.jpg). Rename one on the card, then import again.";
    const struct {
        const char* what;
        int present;  // of IMG_0002 and IMG_0003, how many the folder has
        bool card;
        QString button, footer;
    } cases[] = {
        {"one new, one earlier", 1, true, "Import 1 photo",
         "1 new will be copied to the drive and checked. 1 was imported earlier and is skipped. 3 can’t be copied and "
         "stay only on the card."},
        {"nothing else new", 2, true, "Nothing can be imported",
         "2 were imported earlier and are skipped. 3 can’t be copied and stay only on the card."},
        {"from a folder", 2, false, "Nothing can be imported",
         "2 were imported earlier and are skipped. 3 can’t be copied and stay only in the source folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportPlan plan = makePlan(5, 0);
        for (qsizetype i = 0; i < names.size(); ++i)
            plan.files[std::size_t(i)] = {"/c/DCIM/100/" + names[i], "DCIM/100/" + names[i], 10, 1, {}};
        ImportTarget& t = plan.targets[0];
        // makePlan(5, 0) marked every file as present. That is undone so each index can be placed
        // again in just one of unnamed, present and names.
        t.present.clear();
        for (int i : {0, 1, 2}) t.unnamed[i] = {LeftOut::letterCase, "not copied (…)"};
        for (int i : {3, 4}) {
            // With c.present at 1, IMG_0002 is present and IMG_0003 gets a name, giving one photo
            // to import and one skipped. With 2, both are present and nothing is left to import.
            if (i - 3 < c.present) t.present.insert(i);
            else t.names[i] = names[i];
        }
        // The loop does not put the card back as the source, so the folder case has to stay last;
        // the card is set again after the loop.
        if (!c.card) in.source = plan.source = ImportSource{dir.file("shoot"), "shoot", false, std::nullopt};
        in.plan = &plan;
        const Outcome o = evaluate(in);
        const QString row = c.card ? caseRow : QString(caseRow).replace("on the card", "in the source folder");
        // The row for files left out comes third, after room and clashes and before the closing
        // row about checking.
        ASSERT_EQ(o.rows.size(), 4u);
        EXPECT_EQ(o.rows[2], (Row{row, problem}));
        EXPECT_EQ(o.buttonLabel, c.button);
        EXPECT_EQ(o.footer, c.footer);
        EXPECT_EQ(o.importEnabled, c.present < 2);  // the others are imported all the same
    }

    // One file for which every numbered name is taken: named, with what to do.
    in.source = ImportSource{dir.file("card"), "EOS_DIGITAL", true, QString("C1")};
    ImportPlan full = makePlan(2, 1);
    full.files[1] = {"/c/DCIM/100/IMG_0009.JPG", "DCIM/100/IMG_0009.JPG", 10, 1, {}};
    // File 1 began as present; it must leave that set before it is entered as unnamed, or it would
    // also count as imported earlier.
    full.targets[0].present.clear();
    full.targets[0].unnamed[1] = {LeftOut::noFreeName, "not copied (no free name for it in the import folder)"};
    in.plan = &full;
    const Outcome o = evaluate(in);
    // The advice differs from the letter case row: the names are taken in the destination, so it
    // suggests another folder name and not a rename on the card. A single file is quoted by its
    // relative path.
    EXPECT_EQ(o.rows[2].text, "DCIM/100/IMG_0009.JPG can’t be copied: every numbered name for it is taken in the "
                              "folder. Choose another folder name, then import again.");
    EXPECT_EQ(o.footer, "1 new will be copied to the drive and checked. 1 can’t be copied and stays only on the card.");
}

TEST_F(Checks, FilesWhoseNamesAreNotUtf8AreNamedAheadOfTheImport) {
    ImportPlan plan = makePlan(4, 4);
    for (int i : {2, 3}) {
        // The two files end up in neither names, present nor unnamed; only the bytes in
        // unreadableRelative tell evaluate() why they are not copied.
        plan.targets[0].names.remove(i);
        // The byte 0xFF cannot occur in UTF-8, and the line feed would break the row. For file 2
        // the name is expected to be shown with both escaped, as DCIM/B\xFF2\n.JPG.
        plan.files[std::size_t(i)].unreadableRelative = QByteArray("DCIM/B\xff") + char('0' + i) + "\n.JPG";
    }
    in.plan = &plan;
    EXPECT_EQ(texts(evaluate(in)), (std::vector<QString>{"There’s room on the drive",
                                                         "No name clashes with photos already in the folder",
                                                         "2 files can’t be copied: their names aren’t valid UTF-8 "
                                                         "text. Rename them on the card, then import again.",
                                                         lastCheck}));
    // File 3 becomes an ordinary new file, so one unreadable name remains. The row then changes
    // from a count to quoting the name, and the footer counts files 0, 1 and 3.
    plan.targets[0].names.insert(3, "IMG_3.JPG");
    plan.files[3].unreadableRelative.clear();
    const Outcome o = evaluate(in);
    EXPECT_EQ(o.rows[2], (Row{"DCIM/B\\xFF2\\n.JPG can’t be copied: its name isn’t valid UTF-8 text. Rename it on the "
                              "card, then import again.",
                              problem}));
    EXPECT_TRUE(o.importEnabled);
    EXPECT_EQ(o.footer, "3 new will be copied to the drive and checked. 1 can’t be copied and stays only on the card.");
}

TEST_F(Checks, NothingNewToImport) {
    const ImportPlan everything = makePlan(5, 0);
    in.plan = &everything;
    Outcome o = evaluate(in);
    EXPECT_EQ(texts(o), (std::vector<QString>{"There’s room on the drive", "No name clashes with photos already in the folder", lastCheck}));
    EXPECT_EQ(o.buttonLabel, "Nothing new to import");
    EXPECT_FALSE(o.importEnabled);
    EXPECT_EQ(o.footer, "Everything on the card is already in this folder.");

    // A source without files also has nothing new, but its footer must not claim that everything
    // is already in the folder.
    const ImportPlan empty = makePlan(0, 0);
    in.plan = &empty;
    o = evaluate(in);
    EXPECT_EQ(o.buttonLabel, "Nothing new to import");
    EXPECT_EQ(o.footer, "0 new will be copied to the drive and checked.");

    const ImportPlan one = makePlan(2, 1);
    in.plan = &one;
    o = evaluate(in);
    EXPECT_EQ(o.buttonLabel, "Import 1 photo");
    EXPECT_EQ(o.footer, "1 new will be copied to the drive and checked. 1 was imported earlier and is skipped.");
    // The plan still has a photo to import, so this shows that the missing scan alone disables the
    // button.
    in.hasScan = false;
    EXPECT_FALSE(evaluate(in).importEnabled);
}

TEST_F(Checks, FilesTheBrowserWillNotShowAreNamed) {
    struct Case { QStringList names; QString row; };
    // In the third case WAV is listed once for a.wav and b.WAV, extensions are upper case and
    // sorted, and README is counted among the 4 files although it has no extension to list. The
    // last case has six kinds: five are listed and an ellipsis stands for the sixth. An empty row
    // means no note is expected.
    const Case cases[] = {
        // Photos of every kind the browser lists (a Canon HEIF still among them) and sidecars.
        {{"IMG_0107.HIF", "A.CR3", "A.xmp", "B.heic", "C.MP4", "D.dng"}, QString()},
        {{"IMG_0107.HIF", "CLIP.CRM"},
         "1 file isn’t a photo or video Quillmoor shows (CRM). It’s copied and checked all the same."},
        {{"a.wav", "b.WAV", "c.mxf", "README", "d.jpg"},
         "4 files aren’t a photo or video Quillmoor shows (MXF, WAV). They’re copied and checked all the same."},
        {{"a.b1", "a.b2", "a.b3", "a.b4", "a.b5", "a.b6"},
         "6 files aren’t a photo or video Quillmoor shows (B1, B2, B3, B4, B5, …). They’re copied and checked all the same."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(' ').toStdString());
        // One file more than the names listed: the extra one has the last index, which makePlan
        // puts in present.
        ImportPlan plan = makePlan(int(c.names.size()) + 1, int(c.names.size()));
        for (qsizetype i = 0; i < c.names.size(); ++i) {
            plan.files[size_t(i)].path = "/c/" + c.names[i];
            // The name in the target is changed along with the source path, so the plan does not
            // describe one file under two names.
            plan.targets[0].names[int(i)] = c.names[i];
        }
        plan.files.back().path = "/c/EARLIER.WAV";  // imported earlier: not copied now, not counted
        in.plan = &plan;
        const Outcome o = evaluate(in);
        std::vector<QString> expected = {"There’s room on the drive", "No name clashes with photos already in the folder"};
        if (!c.row.isEmpty()) expected.push_back(c.row);
        expected.push_back(lastCheck);
        EXPECT_EQ(texts(o), expected);
        if (!c.row.isEmpty()) { EXPECT_EQ(o.rows[2].level, warn); }
        EXPECT_TRUE(o.importEnabled);  // a note, never a block
    }
}
