/*
 * Moves real files from throwaway folders to the Bin and checks the disk as well as the answer:
 * which files go together, where they land, and what record lets a file manager put them back.
 * FileOps::binPlan is asked alone for the choice of files; the other tests go through
 * FileOps::moveToBin and read its `binned` map and `failed` list. Tests that need a Bin of their
 * own point XDG_DATA_HOME into their folder before the move. That setting, the current folder and
 * the file-size limit belong to the whole process, so these tests can't share it with others
 * running at the same time.
 */
#include "fileops/FileOps.h"
#include "platform/BinRecord.h"
#include "TestFolder.h"
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <iostream>

namespace {
// One folder with a group of files for each pairing rule: a tag file shared by two photos, one
// with a single photo, one beside a video, one whose base name differs in case, one with an
// extension in mixed case, and one with no photo. Each file contains its own name, so reading it
// tells which file it was.
struct BinFolder {
    TestFolder dir;
    BinFolder() {
        for (const char* n : {"K_0001.CR3", "K_0001.JPG", "K_0001.xmp", "K_0002.CR3", "K_0002.xmp",
                              "K_0003.CR3", "K_0003.MOV", "K_0003.XMP", "K_0004.CR3", "k_0004.xmp",
                              "K_0005.JPG", "K_0005.Xmp", "lone.xmp"})
            dir.write(n, n);
    }
    // Whether the files exist isn't checked, so a test can pass a missing one.
    QStringList paths(const QStringList& names) const {
        QStringList out;
        for (const QString& n : names) out << dir.file(n);
        return out;
    }
    // Keeps the order of the plan, so the comparison covers the order as well as the choice.
    QStringList planned(const QStringList& names) const {
        QStringList out;
        for (const QString& p : FileOps::binPlan(paths(names))) out << QFileInfo(p).fileName();
        return out;
    }
};
}  // namespace

// The photos are expected in the order selected, then the tag file. Case is ignored in the
// extension but counts in the base name: "K_0005.Xmp" goes with "K_0005.JPG", while "k_0004.xmp"
// stays when "K_0004.CR3" goes.
TEST(MoveToBin, TagFilesGoOnlyWithEveryPhotoThatUsesThem) {
    BinFolder f;
    struct Case { QStringList selected, planned; };
    const Case cases[] = {
        {{"K_0001.CR3"}, {"K_0001.CR3"}},                                  // the JPEG still uses it
        {{"K_0001.CR3", "K_0001.JPG"}, {"K_0001.CR3", "K_0001.JPG", "K_0001.xmp"}},
        {{"K_0002.CR3", "K_0002.CR3"}, {"K_0002.CR3", "K_0002.xmp"}},      // selected twice, planned once
        {{"K_0003.CR3"}, {"K_0003.CR3"}},                                  // a video partner stays
        {{"K_0003.MOV", "K_0003.CR3"}, {"K_0003.MOV", "K_0003.CR3", "K_0003.XMP"}},
        {{"K_0004.CR3"}, {"K_0004.CR3"}},                                  // base names differ in case
        {{"K_0005.JPG"}, {"K_0005.JPG", "K_0005.Xmp"}},
        {{"lone.xmp"}, {"lone.xmp"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(f.planned(c.selected), c.planned) << c.selected.join(",").toStdString();
}

TEST(MoveToBin, BinsWhereTheyCanBePutBack) {
    BinFolder f;
    // One photo exists and one doesn't: the missing one is reported by name with a reason, and the
    // other is still binned.
    const auto r = FileOps::moveToBin(f.paths({"K_0002.CR3", "gone.JPG"}));
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].first, "gone.JPG");
    EXPECT_FALSE(r.failed[0].second.isEmpty());
    // Two entries for one photo, as its tag file went along.
    ASSERT_EQ(r.binned.size(), 2);
    for (const QString n : {"K_0002.CR3", "K_0002.xmp"}) {
        EXPECT_FALSE(QFileInfo::exists(f.dir.file(n)));
        // The map leads from the old path to the one in the Bin. An unknown path gives an empty
        // string, which fails the check of the folder below.
        const QString inBin = r.binned.value(f.dir.file(n));
        EXPECT_NE(inBin, f.dir.file(n));
        EXPECT_TRUE(inBin.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                     "/Trash/files/")) << inBin.toStdString();
        // The name in the Bin may differ if it was already taken there, so the file is recognised
        // by its contents.
        EXPECT_EQ(readAll(inBin), QByteArray(n.toUtf8())) << inBin.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(f.dir.file("K_0001.CR3")));
    EXPECT_TRUE(QFileInfo::exists(f.dir.file("K_0001.xmp")));
}

namespace {
// A drive of its own for a test: a small memory file system mounted on a folder. Needs
// root; `mounted` is false without it.
struct MemoryDrive {
    QString top;
    bool mounted = false;
    explicit MemoryDrive(const QString& at) : top(at) {
        QDir().mkpath(at);
        // A mount has a device number of its own, so a plain rename can't carry a file from it to
        // the home Bin, just as with a real drive.
        mounted = ::mount("tmpfs", at.toUtf8().constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~MemoryDrive() {
        // A lazy unmount takes the drive out of the folder tree at once, even if something on it
        // is still open.
        if (mounted) ::umount2(top.toUtf8().constData(), MNT_DETACH);
    }
};

// Every file below `root` whose name is one of `names` (or its record), by path.
QStringList filesNamed(const QString& root, const QStringList& names) {
    QStringList found;
    // Hidden is needed to enter folders such as ".Trash-1000", and System to list broken links.
    // Links to folders aren't followed, so nothing outside `root` is counted.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        for (const QString& n : names)
            if (it.fileName() == n || it.fileName() == n + ".trashinfo") found << p;
    }
    // The iterator promises no order; sorting lets the result be compared with a sorted list.
    found.sort();
    return found;
}
}  // namespace

// Each case prepares one state of the Bin, moves one photo and then checks that exactly one of two
// things happened: both files are in the expected Bin with their records, or both are still in
// place with a reason given.
TEST(MoveToBin, EitherARealBinWithItsRecordOrThePhotoStaysWithTheReason) {
    // A name a record must encode: a space, "%", "%20" and letters beyond ASCII.
    const QStringList names = {"IMG 7 été%20.JPG", "IMG 7 été%20.xmp"};
    const QString uid = QString::number(::getuid());
    const bool root = ::geteuid() == 0;  // root writes into any folder, read-only or not
    struct Case {
        const char* state;
        bool onDrive;                          // the photo is on a drive of its own
        // Runs before the photos are written and before moveToBin is called. The data folder
        // doesn't exist yet, so a case that needs it makes it.
        std::function<void(const QString& data, const QString& drive)> prepare;
        QString bin;                           // where the files go, below the test folder; empty: refused
        QString refusedBin, why;               // the Bin the refusal names, and what it says
    };
    // Makes an empty file and the folders above it, to stand where a folder is expected.
    const auto file = [](const QString& p) { QDir().mkpath(QFileInfo(p).path()); QFile f(p); f.open(QIODevice::WriteOnly); };
    // A Bin with its two folders: those named in `opened` ("." for the Bin) get `mode`, the
    // rest 0700; those in `foreign` go to another user.
    const auto bin = [](const QString& path, const QString& opened, int mode, const QString& foreign) {
        // For example, "info" with 0770 leaves the Bin and files/ at 0700 and opens info/ to the
        // group. An empty `opened` gives the mode to all three.
        for (const char* sub : {".", "files", "info"}) {
            const QByteArray p = QFile::encodeName(QDir::cleanPath(path + "/" + sub));
            QDir().mkpath(QString::fromUtf8(p));
            // The mode is set by chmod afterwards, because the mode of a new folder is cut down by
            // the umask.
            const bool open = opened.isEmpty() || opened.split(' ').contains(QLatin1String(sub));
            ::chmod(p.constData(), open ? mode_t(mode) : 0700);
            // Giving a folder away takes root, so `foreign` is used by drive cases alone.
            if (foreign.split(u' ').contains(QLatin1String(sub))) {
                EXPECT_EQ(::chown(p.constData(), 12345, 12345), 0);
            }
        }
    };
    const Case cases[] = {
        {"home Bin missing and creatable", false, [](auto&, auto&) {}, "share/Trash", "", ""},
        {"data folder cannot be made", false, [&](auto& data, auto&) { file(data); },
         "", "share/Trash", "couldn’t be made"},
        {"home Bin a dangling link", false,
         [](auto& data, auto&) { QDir().mkpath(data); QFile::link(data + "/../unplugged/Trash", data + "/Trash"); },
         "", "share/Trash", "which isn’t there"},
        {"home Bin a link to a folder", false,
         [](auto& data, auto&) {
             // The target has both folders a Bin needs, so the link itself is what gets it
             // refused.
             QDir().mkpath(data + "/../elsewhere/files"); QDir().mkpath(data + "/../elsewhere/info");
             QFile::link(data + "/../elsewhere", data + "/Trash");
         },
         "", "share/Trash", "not a folder of its own"},
        {"home Bin a plain file", false, [&](auto& data, auto&) { file(data + "/Trash"); }, "", "share/Trash",
         "is a file"},
        {"files/ a plain file", false,
         [&](auto& data, auto&) { file(data + "/Trash/files"); QDir().mkpath(data + "/Trash/info"); }, "",
         "share/Trash", "“files” folder is a file"},
        {"info/ not writable", false,
         [](auto& data, auto&) {
             QDir().mkpath(data + "/Trash/files"); QDir().mkpath(data + "/Trash/info");
             // Root isn't held back by these permission bits, so the same state is expected to
             // succeed for root and to be refused for anyone else.
             QFile::setPermissions(data + "/Trash/info", QFile::ReadOwner | QFile::ExeOwner);
         },
         root ? "share/Trash" : "", root ? "" : "share/Trash", "“info” folder can’t be written to"},
        {"drive with no Bin yet", true, [](auto&, auto&) {}, "drive/.Trash-" + uid, "", ""},
        {"drive with a shared Bin", true,
         [](auto&, auto& drive) { QDir().mkpath(drive + "/.Trash"); ::chmod((drive + "/.Trash").toUtf8().constData(), 01777); },
         "drive/.Trash/" + uid, "", ""},
        {"drive whose Bin cannot be made", true,
         [&](auto&, auto& drive) { file(drive + "/.Trash-" + uid); QDir().mkpath(drive + "/.Trash"); },
         "", "drive/.Trash-" + uid, "is a file"},
        // Whoever owns a folder of the Bin or may write to it could take away or rewrite
        // what is binned. (The drive cases run as root, who can give a folder away.)
        {"home Bin others can write to", false, [&](auto& data, auto&) { bin(data + "/Trash", "", 0777, ""); },
         "", "share/Trash", "it can be written to by other users"},
        {"drive Bin made by another user for all", true,
         [&](auto&, auto& drive) { bin(drive + "/.Trash-" + uid, "", 0777, "files info ."); },
         "", "drive/.Trash-" + uid, "it belongs to another user"},
        {"drive Bin whose files/ another user owns", true,
         [&](auto&, auto& drive) { bin(drive + "/.Trash-" + uid, "", 0700, "files"); },
         "", "drive/.Trash-" + uid, "its “files” folder belongs to another user"},
        {"drive Bin whose info/ its group can write to", true,
         [&](auto&, auto& drive) { bin(drive + "/.Trash-" + uid, "info", 0770, ""); },
         "", "drive/.Trash-" + uid, "its “info” folder can be written to by other users"},
        {"shared drive Bin of this user's number made by another", true,
         [&](auto&, auto& drive) {
             // The shared Bin is fine in itself, but the folder with this user's number in it
             // belongs to someone else. The files are expected in the drive's own ".Trash-" folder
             // instead of being refused.
             QDir().mkpath(drive + "/.Trash");
             ::chmod((drive + "/.Trash").toUtf8().constData(), 01777);
             bin(drive + "/.Trash/" + uid, "", 0700, ".");
         },
         "drive/.Trash-" + uid, "", ""},
    };
    // Each case changes the current folder for the whole process, so it is kept here to go back
    // to.
    const QString cwd = QDir::currentPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TestFolder t;
        // Declared after the test folder and so destroyed before it: the drive is unmounted before
        // the folder it sits on is cleared away.
        MemoryDrive drive(t.file("drive"));
        if (c.onDrive && !drive.mounted) {
            std::cout << "skipped \"" << c.state << "\": mounting a drive needs root\n";
            continue;
        }
        const QString data = t.file("share");
        c.prepare(data, drive.top);
        qputenv("XDG_DATA_HOME", data.toUtf8());
        const QString photos = c.onDrive ? drive.top + "/photos" : t.file("photos");
        QStringList paths;
        for (const QString& n : names) {
            paths << photos + "/" + n;
            // The test folder's write() is given a path relative to itself, so the full path is
            // turned back into one.
            t.write(QDir(t.path()).relativeFilePath(paths.back()), n.toUtf8());
        }
        QDir().mkpath(t.file("cwd"));
        QDir::setCurrent(t.file("cwd"));  // where a Bin of a relative path would land
        // The photo alone is passed; its tag file has to follow by itself, which is why two
        // results are expected below.
        const auto r = FileOps::moveToBin({paths[0]});
        QDir::setCurrent(cwd);
        // Gives back the write permission one case took from info/, since a folder that can't be
        // written to can't be emptied by its owner. In the cases without that folder the call
        // merely fails.
        QFile::setPermissions(data + "/Trash/info", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Collects every path at which one of the files or records may exist after the move: four
        // when binned, two when refused.
        QStringList allowed;
        if (!c.bin.isEmpty()) {
            // The text after << is evaluated when the check fails, that is when `failed` has an
            // entry, so reading the first one holds.
            EXPECT_TRUE(r.failed.empty()) << r.failed[0].second.toStdString();
            ASSERT_EQ(r.binned.size(), 2);
            for (int i = 0; i < 2; ++i) {
                const QString inBin = t.file(c.bin + "/files/" + names[i]);
                EXPECT_EQ(r.binned.value(paths[i]).toStdString(), inBin.toStdString());
                EXPECT_EQ(readAll(inBin), names[i].toUtf8());
                EXPECT_EQ(BinRecord::originalPathOf(inBin).toStdString(), paths[i].toStdString());  // what a file manager puts back
                allowed << inBin << t.file(c.bin + "/info/" + names[i] + ".trashinfo");
            }
        } else {
            EXPECT_TRUE(r.binned.isEmpty());
            // The photo and its tag file are both reported, the photo first.
            ASSERT_EQ(r.failed.size(), 2u);
            EXPECT_EQ(r.failed[0].first.toStdString(), names[0].toStdString());
            const QString reason = r.failed[0].second;
            EXPECT_TRUE(reason.startsWith("The Bin " + t.file(c.refusedBin) + " can’t be used: ")) << reason.toStdString();
            EXPECT_TRUE(reason.contains(c.why)) << reason.toStdString();
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(readAll(paths[i]), names[i].toUtf8());
                allowed << paths[i];
            }
        }
        allowed.sort();
        // The whole test folder is searched, drive included, so a stray copy, a leftover record or
        // a fall back to another Bin would show up as an extra path.
        EXPECT_EQ(filesNamed(t.path(), names).join('\n').toStdString(), allowed.join('\n').toStdString());  // nothing anywhere else
        EXPECT_TRUE(QDir(t.file("cwd")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

TEST(MoveToBin, ANameTakenInTheBinIsNeitherReplacedNorReused) {
    // A file left in the Bin without its record, and a record without its file, both keep
    // their names: the photo takes the next name free in both folders.
    TestFolder t;
    qputenv("XDG_DATA_HOME", t.mkdir("share").toUtf8());
    const QString bin = t.file("share/Trash");
    // The names are tried in turn: "IMG.jpg" is taken in files/, "IMG.2.jpg" in info/, so
    // "IMG.3.jpg" is the first that is free in both.
    t.write("share/Trash/files/IMG.jpg", "left behind");
    t.write("share/Trash/info/IMG.2.jpg.trashinfo", "someone else's");
    const QString photo = t.write("photos/IMG.jpg", "photo");
    const auto r = FileOps::moveToBin({photo});
    ASSERT_TRUE(r.failed.empty()) << r.failed[0].second.toStdString();
    EXPECT_EQ(r.binned.value(photo).toStdString(), (bin + "/files/IMG.3.jpg").toStdString());
    EXPECT_EQ(readAll(bin + "/files/IMG.3.jpg"), "photo");
    EXPECT_EQ(BinRecord::originalPathOf(bin + "/files/IMG.3.jpg").toStdString(), photo.toStdString());
    EXPECT_EQ(readAll(bin + "/files/IMG.jpg"), "left behind");
    EXPECT_EQ(readAll(bin + "/info/IMG.2.jpg.trashinfo"), "someone else's");
    // Passing over "IMG.jpg" must not leave a record for it, which would give the old file there a
    // false origin.
    EXPECT_FALSE(QFileInfo::exists(bin + "/info/IMG.jpg.trashinfo"));
}

TEST(MoveToBin, AFileWhoseBinRecordCannotBeWrittenStaysWhereItWas) {
    // A drive too full for the Bin's record, played with a file-size limit of nothing: the
    // file itself moves (a rename), its record stays empty.
    BinFolder f;
    qputenv("XDG_DATA_HOME", f.dir.mkdir("share").toUtf8());  // a Bin of this test's own
    QDir().mkpath(f.dir.file("share/Trash/files"));
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Just the soft limit drops to 0. The hard limit stays as it was, because a process without
    // privileges could not raise it again afterwards.
    const rlimit none{0, old.rlim_max};
    // From here a write that would make a file longer fails with EFBIG. SIGXFSZ is ignored, as it
    // would otherwise end the test program. Creating an empty file and renaming still work, which
    // is what brings about the state this test is after.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    // The limit spans this one call and is lifted before the checks, whose own output may go to a
    // file.
    const auto r = FileOps::moveToBin(f.paths({"K_0002.CR3"}));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(r.binned.isEmpty());
    // The tag file is held back together with its photo.
    ASSERT_EQ(r.failed.size(), 2u);
    EXPECT_EQ(r.failed[0].first, "K_0002.CR3");
    EXPECT_EQ(r.failed[0].second, "The Bin couldn’t record where this file came from, so it was left where it was");
    // The contents are compared too, so an empty file under the old name would not pass.
    for (const char* n : {"K_0002.CR3", "K_0002.xmp"}) EXPECT_EQ(readAll(f.dir.file(n)), QByteArray(n));
    const QString bin = f.dir.file("share/Trash");
    // Neither the moved file nor the empty record may stay behind in the Bin.
    EXPECT_TRUE(QDir(bin + "/files").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(bin + "/info").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
