/*
 * Builds small card trees in a temporary folder, scans them with CardScanner::scan and compares
 * the relative paths found, in order, and the problems reported with literal lists. The cases
 * cover which files count with and without DCIM, links and missing roots, entries that can't be
 * looked at, and names that are not UTF-8. Each test has its own TestFolder, so none depends on
 * another having run.
 */
#include "import/CardScanner.h"
#include "ImportFixtures.h"
#include <QFile>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <map>

namespace {
// Keeps the order of the scan, so comparing the result with a list checks the sorting as well as
// the choice of files.
QStringList relatives(const ScanResult& r) {
    QStringList out;
    for (const auto& f : r.files) out << f.relative;
    return out;
}
ImportSource card(const QString& root) { return {root, "EOS_DIGITAL", true, QString("X")}; }
}  // namespace

TEST(CardScanner, TakesDCIMWholeAndOnlyMediaElsewhere) {
    TestFolder dir;
    for (const char* n : {"KT1_0010.CR3", "KT1_0002.CR3", "KT1_0003.JPG", "KT1_0004.MP4", "notes.txt",
                          ".DS_Store", "._KT1_0002.CR3"})
        dir.write(QString("card/DCIM/100EOSR5/") + n, "x");
    writeFile(dir, "card/DCIM/101EOSR5/KT1_0001.CR3", 10, 1, 100.25);
    dir.write("card/MISC/info.txt");
    dir.write("card/PRIVATE/M4ROOT/CLIP/C0001.MP4");
    dir.write("card/PRIVATE/take.WAV");
    dir.write("card/.Spotlight-V100/store.db");
    dir.write("card/LOST.DIR/IMG_1.JPG");
    // Differs from the folder above only in case, yet its picture is expected and the other's is
    // not: the skipped name is matched exactly.
    dir.write("card/lost.dir/IMG_2.JPG");
    dir.write("card/.hidden/IMG_3.JPG");
    QFile::link(dir.file("card/DCIM/100EOSR5/KT1_0003.JPG"), dir.file("card/DCIM/link.JPG"));

    const ScanResult r = CardScanner::scan(card(dir.file("card")));
    EXPECT_TRUE(r.problems.isEmpty());
    // The order ignores case: lost.dir stands before PRIVATE, where a comparison by bytes would
    // put it last. The link inside DCIM is not listed.
    EXPECT_EQ(relatives(r), QStringList({"DCIM/100EOSR5/KT1_0002.CR3", "DCIM/100EOSR5/KT1_0003.JPG",
                                         "DCIM/100EOSR5/KT1_0004.MP4", "DCIM/100EOSR5/KT1_0010.CR3",
                                         "DCIM/100EOSR5/notes.txt", "DCIM/101EOSR5/KT1_0001.CR3",
                                         "lost.dir/IMG_2.JPG", "PRIVATE/M4ROOT/CLIP/C0001.MP4",
                                         "PRIVATE/take.WAV"}));
    const SourceFile& f = r.files[5];
    EXPECT_EQ(f.path, dir.file("card/DCIM/101EOSR5/KT1_0001.CR3"));
    EXPECT_EQ(f.size, 10);
    EXPECT_DOUBLE_EQ(f.modified, 100.25);
}

TEST(CardScanner, FolderWithoutDCIMIsTakenWholeAndAFileNamedDCIMCounts) {
    TestFolder dir;
    dir.write("folder/a/notes.txt");
    dir.write("folder/IMG_10.JPG");
    dir.write("folder/IMG_2.JPG");
    ImportSource folder{dir.file("folder"), "folder", false, std::nullopt};
    // Digits compare as numbers, so IMG_2 comes before IMG_10.
    EXPECT_EQ(relatives(CardScanner::scan(folder)), QStringList({"a/notes.txt", "IMG_2.JPG", "IMG_10.JPG"}));

    // A plain file of that name is enough to limit the rest to media: a/notes.txt drops out, and
    // the file DCIM itself is not listed.
    dir.write("folder/DCIM", "a file");
    EXPECT_EQ(relatives(CardScanner::scan(folder)), QStringList({"IMG_2.JPG", "IMG_10.JPG"}));
}

TEST(CardScanner, LinkedRootResolvesAndMissingRootIsOneProblem) {
    TestFolder dir;
    dir.write("real/DCIM/100/A.JPG");
    QFile::link(dir.file("real"), dir.file("linked"));
    const ScanResult r = CardScanner::scan(card(dir.file("linked")));
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].relative, "DCIM/100/A.JPG");
    EXPECT_TRUE(QFile::exists(r.files[0].path));

    const ScanResult none = CardScanner::scan(card(dir.file("gone")));
    EXPECT_TRUE(none.files.empty());
    EXPECT_EQ(none.problems, QStringList({"Couldn't read EOS_DIGITAL"}));
}

TEST(CardScanner, AnUnreadableEntryIsAProblemAndTheScanGoesOn) {
    TestFolder dir;
    dir.write("card/DCIM/100EOSR5/KT1_0001.CR3");
    // Can't be looked at either, but must add no problem of its own.
    dir.write("card/DCIM/100EOSR5/.hidden");
    dir.write("card/DCIM/101EOSR5/KT1_0002.CR3");
    // A folder whose names can be listed but whose entries can't be looked at.
    for (const char* p : {"", "card", "card/DCIM", "card/DCIM/101EOSR5"})
        ::chmod(dir.file(p).toUtf8().constData(), 0755);
    ::chmod(dir.file("card/DCIM/100EOSR5").toUtf8().constData(), 0644);
    // Permissions do not bind root: look at the card as nobody, on this thread only.
    const bool root = ::geteuid() == 0;
    // Mode 0644 gives other users read without search permission, just as it does the owner, so
    // the names still list and looking at them fails.
    if (root) ::setfsuid(65534);
    const ScanResult r = CardScanner::scan(card(dir.file("card")));
    // Must come before the mode is restored, since nobody may not change a folder that root owns.
    if (root) ::setfsuid(0);
    ::chmod(dir.file("card/DCIM/100EOSR5").toUtf8().constData(), 0755);
    EXPECT_EQ(relatives(r), QStringList({"DCIM/101EOSR5/KT1_0002.CR3"}));
    EXPECT_EQ(r.problems, QStringList({"Couldn't read KT1_0001.CR3 on the card"}));
}

TEST(CardScanner, APathThatIsNotUtf8IsTakenWithItsBytesAndNoPath) {
    TestFolder dir;
    dir.write("card/DCIM/100/A.JPG");
    // The odd names are joined as raw bytes and created with system calls, because a QString could
    // not carry the bytes 0xFF and 0xFE through to the file system.
    const QByteArray dcim = QFile::encodeName(dir.file("card/DCIM"));
    ::close(::open((dcim + "/100/B_\xff.JPG").constData(), O_WRONLY | O_CREAT, 0644));
    ::mkdir((dcim + "/1\xfe").constData(), 0755);
    ::close(::open((dcim + "/1\xfe/C.JPG").constData(), O_WRONLY | O_CREAT, 0644));
    const ScanResult r = CardScanner::scan(card(dir.file("card")));
    EXPECT_TRUE(r.problems.isEmpty());
    ASSERT_EQ(r.files.size(), 3u);
    std::map<QString, const SourceFile*> byShown;
    for (const SourceFile& f : r.files) byShown[f.shownRelative()] = &f;
    ASSERT_EQ(byShown.count("DCIM/100/A.JPG"), 1u);
    EXPECT_FALSE(byShown["DCIM/100/A.JPG"]->nameUnreadable());
    EXPECT_TRUE(QFile::exists(byShown["DCIM/100/A.JPG"]->path));
    // Text cannot name these again: they keep their bytes, and nothing can open them by a
    // name that might be another file's.
    for (const char* shown : {"DCIM/100/B_\\xFF.JPG", "DCIM/1\\xFE/C.JPG"}) {
        SCOPED_TRACE(shown);
        // Stops the test before the lookups below, where operator[] would insert a null pointer
        // for a missing key.
        ASSERT_EQ(byShown.count(shown), 1u);
        // C.JPG is itself plain ASCII; it counts as unreadable because its folder's name is.
        EXPECT_TRUE(byShown[shown]->nameUnreadable());
        EXPECT_TRUE(byShown[shown]->path.isEmpty());
    }
    // The shown form spells the byte 0xFE as four characters, a backslash and xFE, while this
    // field keeps the single byte.
    EXPECT_EQ(byShown["DCIM/1\\xFE/C.JPG"]->unreadableRelative, "DCIM/1\xfe/C.JPG");
    EXPECT_EQ(byShown["DCIM/100/B_\\xFF.JPG"]->shownName(), "B_\\xFF.JPG");
}
