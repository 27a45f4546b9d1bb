/*
 * Checks how a rename plan is built from a selection of photos, a name template and a sequence
 * start. Each test fills its own folder through Shoot, calls RenamePlan::make and compares the new
 * names, the ordered list of moves and the problem texts. The tests only ask for plans and never
 * carry out the moves, so several plans can be made over one folder. A file added between two
 * calls changes what the next plan finds in the folder.
 */
#include "fileops/RenamePlan.h"
#include "TestFolder.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {
// A folder of small files and the photos made from some of them.
struct Shoot {
    TestFolder dir;
    // The file's content is its own name. The kind comes from the extension, and an extension that
    // Formats gives no kind for falls back to jpeg.
    PhotoRef photo(const QString& name) {
        const QString path = dir.write(name, name.toUtf8());
        return makePhoto(path, Formats::kind(FileNames::extension(name)).value_or(MediaKind::jpeg), 10, 0);
    }
    void file(const QString& name) { dir.write(name, name.toUtf8()); }
    // Turns two bare names into full paths in the test folder, the form in which plan.moves holds
    // them.
    FileMove move(const QString& from, const QString& to) { return {dir.file(from), dir.file(to)}; }
};

QStringList newNames(const RenamePlan& plan) {
    QStringList names;
    for (const auto& e : plan.entries) names << e.newName;
    return names;
}
// An entry without a problem gives an empty string, so position i in the list still belongs to
// entry i.
QStringList problems(const RenamePlan& plan) {
    QStringList out;
    for (const auto& e : plan.entries) out << e.problem.value_or("");
    return out;
}
}  // namespace

TEST(RenamePlan, PairsShareANameAndTheirTagFileMoves) {
    Shoot s;
    auto a = s.photo("KT1_0001.CR3"), b = s.photo("KT1_0001.JPG"), c = s.photo("KT1_0002.CR3");
    s.file("KT1_0001.xmp");
    // The token keeps the last four characters of the base name: KT1_0001 gives 0001, which after
    // the literal ivy-marsh-1 makes ivy-marsh-10001.
    const auto plan = RenamePlan::make({a, b, c}, "ivy-marsh-1{filenamebase:-4}", "0001");
    EXPECT_TRUE(plan.canRename());
    EXPECT_EQ(newNames(plan), QStringList({"ivy-marsh-10001.CR3", "ivy-marsh-10001.JPG", "ivy-marsh-10002.CR3"}));
    // The comparison is sensitive to order. The shared tag file appears once, right after the
    // first photo of its pair, and not again after the JPG.
    const std::vector<FileMove> expected{s.move("KT1_0001.CR3", "ivy-marsh-10001.CR3"),
                                         s.move("KT1_0001.xmp", "ivy-marsh-10001.xmp"),
                                         s.move("KT1_0001.JPG", "ivy-marsh-10001.JPG"),
                                         s.move("KT1_0002.CR3", "ivy-marsh-10002.CR3")};
    EXPECT_EQ(plan.moves, expected);
    EXPECT_EQ(plan.firstProblem(), std::nullopt);

    // A sequence numbers shots, not files.
    auto d = s.photo("KT2_0001.CR3");
    // The two KT1_0001 files are one shot and share 0001, so c gets 0002 and d gets 0003 although
    // d is the fourth file.
    EXPECT_EQ(newNames(RenamePlan::make({a, b, c, d}, "wedding-{seq}", "0001")),
              QStringList({"wedding-0001.CR3", "wedding-0001.JPG", "wedding-0002.CR3", "wedding-0003.CR3"}));
}

TEST(RenamePlan, ClashesWithinThePlanAndTheFolder) {
    Shoot s;
    auto a = s.photo("KT1_0001.CR3"), b = s.photo("KT1_0001.JPG"), c = s.photo("KT1_0002.CR3");
    auto d = s.photo("KT2_0001.CR3");
    s.file("keep.CR3");

    // KT1_0001.CR3 and KT2_0001.CR3 both end in 0001 and would become the same file. The JPG
    // differs by extension and KT1_0002 by number, so those two entries stay clear while both
    // clashing ones are marked.
    auto plan = RenamePlan::make({a, b, c, d}, "ivy-marsh-1{filenamebase:-4}", "0001");
    EXPECT_FALSE(plan.canRename());
    EXPECT_EQ(problems(plan), QStringList({"Another photo would get this name too", "", "",
                                           "Another photo would get this name too"}));
    EXPECT_EQ(plan.firstProblem(), "Two photos would both become ivy-marsh-10001.CR3");

    plan = RenamePlan::make({c}, "keep", "0001");
    EXPECT_EQ(plan.entries[0].problem, "A file called keep.CR3 is already in the folder");
    EXPECT_FALSE(plan.canRename());
    // Letter case does not make a taken name free.
    plan = RenamePlan::make({c}, "KEEP", "0001");
    // The message quotes the name the photo would get, KEEP.CR3, and not the spelling of the file
    // that is there.
    EXPECT_EQ(plan.entries[0].problem, "A file called KEEP.CR3 is already in the folder");

    // Three of a name, and one refused for another reason.
    auto e = s.photo("x.CR3"), f = s.photo("y.CR3"), g = s.photo("z.CR3"), h = s.photo("w.JPG");
    plan = RenamePlan::make({e, f, g}, "same", "1");
    EXPECT_EQ(plan.firstProblem(), "3 photos would all become same.CR3");
    // The third photo becomes same.JPG, which does not clash with the two same.CR3. It is refused
    // only once a same.JPG is in the folder, and then counts as the 1 more beside the two that
    // clash.
    plan = RenamePlan::make({e, f, h}, "same", "1");
    EXPECT_EQ(plan.entries[2].problem, std::nullopt);
    s.file("same.JPG");
    plan = RenamePlan::make({e, f, h}, "same", "1");
    EXPECT_EQ(plan.firstProblem(), "Two photos would both become same.CR3 (and 1 more in red)");
}

TEST(RenamePlan, RefusedNames) {
    Shoot s;
    auto p = s.photo("IMG_1.CR3");
    struct Case { QString templ, problem; };
    // Some templates break two rules, and the expected text fixes which one is reported:
    // ../../etc/x gets the message about the slash, and the overlong name the one about length,
    // though both also start with a dot.
    const Case cases[] = {
        {" \t ", "The new name is empty"},
        {"", "The new name is empty"},
        {"a/b", "Names can’t contain / or :"},
        {"../../etc/x", "Names can’t contain / or :"},
        {"a:b", "Names can’t contain / or :"},
        {"a\nb", "Names can’t contain line breaks or other control characters"},
        {QString("a") + QChar(0) + "b", "Names can’t contain line breaks or other control characters"},
        {".hidden", "Names can’t start with a dot (the computer hides those files)"},
        {"." + QString(251, 'a'), "That name is too long"},  // 252 + ".CR3" = 256 bytes
    };
    for (const auto& c : cases) {
        const auto plan = RenamePlan::make({p}, c.templ, "1");
        EXPECT_EQ(plan.entries[0].problem, c.problem) << c.templ.toStdString();
        EXPECT_FALSE(plan.canRename());
        EXPECT_TRUE(plan.moves.empty());  // a refused name is never made into a path
    }
    EXPECT_TRUE(RenamePlan::make({p}, QString(251, 'a'), "1").canRename());  // 255 bytes
    // As a summary line the problem is prefixed with the new name and its first letter becomes
    // lower case. Here 252 + 4 makes 256 bytes, one over the limit.
    EXPECT_EQ(RenamePlan::make({p}, QString(252, 'a'), "1").firstProblem(),
              QString(252, 'a') + ".CR3: that name is too long");
}

TEST(RenamePlan, TemplateAndSequenceProblemsStopThePlan) {
    Shoot s;
    auto a = s.photo("KT1_0001.CR3"), c = s.photo("KT1_0002.CR3");
    // The first case has a good template and a sequence start without digits, the second a good
    // start and an unknown token. Both are problems of the whole plan, held in plan.problem and
    // not in one entry.
    for (const auto& [templ, seq, problem] :
         {std::tuple<QString, QString, QString>{"{seq}", "abc", "Set where the sequence starts, with digits, like 0001 or abc001"},
          {"x{date}", "1", "{date} isn’t something Quillmoor can fill in. Use {filenamebase}, {filenamebase:-4} or {seq}"}}) {
        const auto plan = RenamePlan::make({a, c}, templ, seq);
        EXPECT_EQ(plan.problem, problem);
        EXPECT_EQ(plan.firstProblem(), problem);
        EXPECT_TRUE(plan.moves.empty());
        // The entries are still there, showing the current names, so a list of photos can be drawn
        // while the template is being corrected.
        EXPECT_EQ(newNames(plan), QStringList({"KT1_0001.CR3", "KT1_0002.CR3"}));
        EXPECT_FALSE(plan.canRename());
    }
    // Nothing to do is not something to do.
    const auto same = RenamePlan::make({a, c}, "{filenamebase}", "1");
    // Each photo would get the name it already has, so there are no moves and no problem.
    // canRename therefore needs something to move as well as the absence of problems.
    EXPECT_TRUE(same.moves.empty());
    EXPECT_FALSE(same.canRename());
    EXPECT_EQ(same.firstProblem(), std::nullopt);
}

TEST(RenamePlan, CaseChangesAndSwapsAreAllowed) {
    Shoot s;
    auto lower = s.photo("img_0001.CR3");
    s.file("img_0001.xmp");
    // Only the letter case changes. The name that matches img_0001.CR3 belongs to the photo
    // itself, so it must not count as taken.
    auto plan = RenamePlan::make({lower}, "IMG_0001", "1");
    EXPECT_TRUE(plan.canRename());
    EXPECT_EQ(plan.moves, (std::vector<FileMove>{s.move("img_0001.CR3", "IMG_0001.CR3"),
                                                 s.move("img_0001.xmp", "IMG_0001.xmp")}));

    auto two = s.photo("0002.CR3"), one = s.photo("0001.CR3");
    s.file("0002.xmp");
    s.file("0001.XMP");  // found whatever the letter case of its extension
    // Numbers follow the order of the selection, so 0002.CR3 becomes 0001.CR3 and the other way
    // round. Each target is in the folder now, but is given up by another move of the same plan.
    plan = RenamePlan::make({two, one}, "{seq}", "0001");
    EXPECT_TRUE(plan.canRename()) << plan.firstProblem().value_or("").toStdString();
    // A moved tag file gets a lower-case extension: 0001.XMP arrives as 0002.xmp.
    EXPECT_EQ(plan.moves, (std::vector<FileMove>{s.move("0002.CR3", "0001.CR3"), s.move("0002.xmp", "0001.xmp"),
                                                 s.move("0001.CR3", "0002.CR3"), s.move("0001.XMP", "0002.xmp")}));
}

TEST(RenamePlan, EitherHalfOfAPairBringsTheOtherAndTheirTagFile) {
    Shoot s;
    auto raw = s.photo("KT1_0001.CR3"), jpeg = s.photo("KT1_0001.JPG");
    s.file("KT1_0001.xmp");
    s.file("KT1_0001.txt");   // no photo: stays
    s.photo("kt1_0001.MOV");  // another base name, another tag file
    // A folder and a link that carry the base name of the pair must not be brought along; the plan
    // below has exactly two entries.
    QDir(s.dir.path()).mkdir("KT1_0001.MP4");
    QFile::link(s.dir.file("KT1_0001.txt"), s.dir.file("KT1_0001.M4V"));
    struct Case { PhotoRef selected, partner; };
    for (const auto& [selected, partner] : {Case{raw, jpeg}, Case{jpeg, raw}}) {
        SCOPED_TRACE(selected->name.toStdString());
        const auto plan = RenamePlan::make({selected}, "new", "1");
        EXPECT_TRUE(plan.canRename());
        ASSERT_EQ(plan.entries.size(), 2u);
        EXPECT_EQ(plan.entries[0].item, selected);
        // The plan found the partner in the folder by itself, so it is compared by path and kind.
        EXPECT_EQ(plan.entries[1].item->path, partner->path);
        EXPECT_EQ(plan.entries[1].item->kind, partner->kind);
        EXPECT_EQ(plan.moves, (std::vector<FileMove>{s.move(selected->name, "new." + selected->ext),
                                                     s.move("KT1_0001.xmp", "new.xmp"),
                                                     s.move(partner->name, "new." + partner->ext)}));
    }
    // The partner's new name is checked like any other.
    s.file("taken.JPG");
    // Only the raw file is selected and taken.CR3 is free. The clash comes from the JPG that is
    // brought along.
    EXPECT_EQ(RenamePlan::make({raw}, "taken", "1").firstProblem(),
              "A file called taken.JPG is already in the folder");
}

TEST(RenamePlan, APhotoWithoutATagFileNeverArrivesAtAnother) {
    Shoot s;
    auto tagged = s.photo("A.CR3"), plain = s.photo("B.JPG");
    s.file("A.xmp");
    // same.JPG would read the tag file that A.xmp becomes.
    auto plan = RenamePlan::make({tagged, plain}, "same", "1");
    EXPECT_FALSE(plan.canRename());
    EXPECT_EQ(problems(plan), QStringList({"", "Another photo’s tag file would become same.xmp and give this photo its tag"}));
    // The tag file of a photo that is gone does the same.
    s.file("old.xmp");
    // old.JPG itself is free; the tag file waiting under that base name is what refuses it.
    EXPECT_EQ(RenamePlan::make({plain}, "old", "1").entries[0].problem,
              "A tag file called old.xmp is already in the folder");
}

TEST(RenamePlan, TagFilesOfTwoShotsCannotMeetUnderOneName) {
    Shoot s;
    auto a = s.photo("A.CR3"), b = s.photo("B.JPG");
    s.file("A.xmp");
    s.file("B.xmp");
    const auto plan = RenamePlan::make({a, b}, "same", "1");
    EXPECT_FALSE(plan.canRename());
    EXPECT_EQ(plan.entries[1].problem, "Another photo’s tag file would be called same.xmp too");

    s.file("taken.xmp");
    const auto taken = RenamePlan::make({a}, "taken", "1");
    EXPECT_EQ(taken.entries[0].problem, "A tag file called taken.xmp is already in the folder");
    // The moves for A.CR3 and A.xmp are listed although the plan is refused, so filled moves do
    // not mean go ahead: canRename has to be asked first.
    EXPECT_EQ(taken.moves.size(), 2u);
}
