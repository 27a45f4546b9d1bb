/*
 * Runs the planning, hashing and transfer of photo groups against real files in temporary folders.
 * Most tests build a Shoot, call FileOps::transfer, then compare the returned result with what is
 * on disk in the source and destination. The two flags after the destination choose move and
 * verify; then come a progress callback, a cancel question and an optional FileSystem. Subclasses
 * of that FileSystem spoil one call to provoke a chosen failure, and failEveryStep repeats a whole
 * transfer with the fault one step later on every round.
 */
#include "fileops/FileOps.h"
#include "FaultyFileSystem.h"
#include "TestFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Hidden files stay out of the list unless the caller passes QDir::Hidden, which is how the tests
// also catch leftover temporary copies. Sorting by name lets the result be compared with a fixed
// list.
QStringList names(const QString& folder, QDir::Filters extra = {}) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | extra, QDir::Name);
}
// The bytes repeat every 251 positions, and 251 divides no power of two, so a chunk written twice
// or at the wrong place changes the content. With seed 1 the data starts 1, 32, 63, while the byte
// at 4 MiB is 154.
QByteArray pattern(qsizetype size, int seed) {
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) b[i] = char((i * 31 + seed) % 251);
    return b;
}
struct Calls {
    std::vector<std::tuple<int, int, QString>> progress;
    // The callback keeps a pointer to this object, so the Calls must outlive the transfer and stay
    // where it is.
    FileOps::Progress record() {
        return [this](int i, int n, const QString& name) { progress.emplace_back(i, n, name); };
    }
};
const std::function<bool()> never = [] { return false; };

// A shoot: a RAW with its JPEG and tag file, and what must not travel with it.
struct Shoot {
    // Must stay the first member: members are initialised in declaration order, and the three
    // paths below are made through it.
    TestFolder dir;
    QString src = dir.mkdir("src"), dst = dir.mkdir("dst");
    QString raw = dir.write("src/IMG_0001.CR3", pattern(9 << 20, 1));  // more than two chunks
    Shoot() {
        dir.write("src/IMG_0001.JPG", "jpeg");
        dir.write("src/IMG_0001.xmp", "tags");
        dir.write("src/IMG_0001.txt", "notes");
        // Differs from IMG_0001.JPG in case alone, so the fixture needs a case-sensitive file
        // system; elsewhere this write would replace the JPEG.
        dir.write("src/img_0001.JPG", "another shot");
        dir.write("src/.IMG_0001.XMP", "hidden");
        ::chmod(raw.toUtf8().constData(), 0640);
        // The time is set after the content is written, since a later write would move it on.
        // ReadWrite opens the file without emptying it, as WriteOnly would.
        QFile f(raw);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::fromSecsSinceEpoch(1'600'000'000), QFileDevice::FileModificationTime);
    }
};
}  // namespace

TEST(FileOpsPlan, GroupsByExactBaseName) {
    Shoot s;
    // The JPEG is selected as well, yet it joins the RAW's group instead of starting its own:
    // three paths give two groups.
    const auto groups = FileOps::plan({s.raw, s.dir.file("src/IMG_0001.JPG"), s.dir.file("src/img_0001.JPG")});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].primary, s.raw);
    EXPECT_EQ(groups[0].files.first(), s.raw);
    QStringList carried;
    for (const QString& f : groups[0].files) carried << QFileInfo(f).fileName();
    // Only the primary's place at the front is checked; the order of its companions is left open,
    // so the names are sorted before comparing.
    carried.sort();
    EXPECT_EQ(carried, QStringList({"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.xmp"}));
    EXPECT_EQ(groups[1].files, QStringList({s.dir.file("src/img_0001.JPG")}));
    EXPECT_TRUE(FileOps::plan({}).empty());
    // A folder that cannot be listed: the photo travels alone.
    EXPECT_EQ(FileOps::plan({"/nonexistent/IMG_1.CR3"})[0].files, QStringList({"/nonexistent/IMG_1.CR3"}));
}

TEST(FileOps, Sha256OfAFile) {
    TestFolder dir;
    EXPECT_EQ(FileOps::sha256(dir.write("abc", "abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // An empty file has a digest of its own, that of zero bytes, and so differs from the nullopt
    // of a file that can't be read.
    EXPECT_EQ(FileOps::sha256(dir.write("empty", "")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(FileOps::sha256(dir.file("missing")), std::nullopt);
    EXPECT_EQ(FileOps::sha256(dir.path()), std::nullopt);  // a folder cannot be read
}

TEST(FileOpsTransfer, VerifiedCopyKeepsContentTimesAndPermissions) {
    Shoot s;
    Calls calls;
    // One selected path yields three files done, because the transfer finds the JPEG and the tag
    // file itself.
    const auto r = FileOps::transfer({s.raw}, s.dst, false, true, calls.record(), never);
    EXPECT_EQ(r.done, 3);
    EXPECT_EQ(r.verified, 3);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_TRUE(r.moved.isEmpty());
    ASSERT_EQ(calls.progress.size(), 3u);
    // Progress counts from 1 and its total covers the companions, so the first of three files
    // reports (1, 3).
    EXPECT_EQ(calls.progress[0], std::make_tuple(1, 3, QString("IMG_0001.CR3")));
    EXPECT_EQ(std::get<0>(calls.progress[2]), 3);
    EXPECT_EQ(names(s.dst, QDir::Hidden), QStringList({"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.xmp"}));
    for (const QString& n : names(s.dst)) EXPECT_EQ(readAll(s.dst + "/" + n), readAll(s.src + "/" + n)) << n.toStdString();
    const QFileInfo copy(s.dst + "/IMG_0001.CR3");
    EXPECT_EQ(copy.lastModified().toSecsSinceEpoch(), 1'600'000'000);
    EXPECT_EQ(copy.permissions(), QFileInfo(s.raw).permissions());
    // Without verification nothing is claimed verified.
    EXPECT_EQ(FileOps::transfer({s.raw}, s.dir.mkdir("plain"), false, false, {}, never).verified, 0);
}

TEST(FileOpsTransfer, NeverChangesAFileAlreadyThere) {
    Shoot s;
    s.dir.write("dst/IMG_0001.JPG", "mine");
    auto r = FileOps::transfer({s.raw}, s.dst, false, true, {}, never);
    EXPECT_EQ(r.done, 2);
    EXPECT_EQ(r.skipped, QStringList({"IMG_0001.JPG"}));
    EXPECT_EQ(readAll(s.dst + "/IMG_0001.JPG"), "mine");
    // The same copy again now finds all three names taken: the JPEG from before and the two files
    // the first run wrote.
    r = FileOps::transfer({s.raw}, s.dst, false, true, {}, never);
    EXPECT_EQ(r.done, 0);
    EXPECT_EQ(r.skipped.size(), 3);
    r = FileOps::transfer({s.raw}, s.dst, true, true, {}, never);  // nor does a move
    EXPECT_EQ(r.done, 0);
    EXPECT_EQ(readAll(s.dst + "/IMG_0001.JPG"), "mine");
    // Five visible files, as at the start: a move that skips a file must leave its source in
    // place. The hidden tag file isn't in this count.
    EXPECT_EQ(names(s.src).size(), 5);
}

TEST(FileOpsTransfer, MoveWithinOneVolumeRenames) {
    Shoot s;
    const QByteArray before = readAll(s.raw);
    // Both the RAW and its JPEG are selected, but the group is moved once: three files are done,
    // not four, and the moved set names just the primary.
    const auto r = FileOps::transfer({s.raw, s.dir.file("src/IMG_0001.JPG")}, s.dst, true, false, {}, never);
    EXPECT_EQ(r.done, 3);
    EXPECT_EQ(r.verified, 0);  // a rename copies nothing
    EXPECT_EQ(r.moved, QSet<QString>({s.raw}));
    EXPECT_EQ(names(s.src), QStringList({"IMG_0001.txt", "img_0001.JPG"}));
    EXPECT_EQ(readAll(s.dst + "/IMG_0001.CR3"), before);
}

TEST(FileOpsTransfer, MoveToAnotherVolumeCopiesVerifiesThenRemoves) {
    QTemporaryDir other("/dev/shm/quillmoor-test-XXXXXX");
    Shoot s;
    // Without a real volume boundary the move would be a rename and the counts below would not
    // hold. The validity check comes first so that an unusable folder is not compared.
    if (!other.isValid() || FileOps::sameVolume(s.src, other.path())) GTEST_SKIP() << "no second file system";
    const QByteArray before = readAll(s.raw);
    // Verification is not asked for here, yet three files count as verified: a move between
    // volumes checks the copy before it removes the source.
    const auto r = FileOps::transfer({s.raw}, other.path(), true, false, {}, never);
    EXPECT_EQ(r.done, 3);
    EXPECT_EQ(r.verified, 3);
    EXPECT_EQ(r.moved, QSet<QString>({s.raw}));
    EXPECT_EQ(names(other.path(), QDir::Hidden), QStringList({"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.xmp"}));
    EXPECT_EQ(readAll(other.filePath("IMG_0001.CR3")), before);
    EXPECT_FALSE(QFileInfo::exists(s.raw));
}

namespace {
// Reports a digest that is not the copy's.
class CorruptingDrive : public FileSystem {
public:
    int hashFromDrive(const QString& p, Sha256::Digest& d) override {
        const int err = FileSystem::hashFromDrive(p, d);
        // Flipping one bit guarantees a different digest, while the error code stays that of the
        // real call. The mismatch can therefore be noticed only by comparing digests.
        d[0] ^= 1;
        return err;
    }
};
}  // namespace

TEST(FileOpsTransfer, ACopyThatDiffersIsRemoved) {
    Shoot s;
    CorruptingDrive drive;
    const auto r = FileOps::transfer({s.raw}, s.dst, false, true, {}, never, drive);
    EXPECT_EQ(r.done, 0);
    ASSERT_EQ(r.failed.size(), 3u);
    EXPECT_EQ(r.failed[0], std::make_pair(QString("IMG_0001.CR3"),
                                          QString("The copy didn't match the original, so it was removed")));
    EXPECT_TRUE(names(s.dst, QDir::Hidden).isEmpty());
}

TEST(FileOpsTransfer, CancelAndEmptySelection) {
    Shoot s;
    Calls calls;
    int asked = 0;
    // The first two questions get false and the third gets true, which ends the run with one file
    // done. A change in how often the transfer asks moves the stopping point and these counts.
    auto r = FileOps::transfer({s.raw}, s.dst, false, false, calls.record(), [&] { return ++asked > 2; });
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(calls.progress.size(), 1u);
    EXPECT_EQ(names(s.dst), QStringList({"IMG_0001.CR3"}));

    Calls none;
    // An empty selection must return before the cancel question is asked; asking it fails the
    // test.
    r = FileOps::transfer({}, s.dst, true, true, none.record(), [&] { ADD_FAILURE(); return false; });
    EXPECT_EQ(r.done, 0);
    EXPECT_TRUE(r.skipped.isEmpty() && r.failed.empty() && r.moved.isEmpty() && none.progress.empty());
}

TEST(FileOpsTransfer, FailuresAreListedAndTheRestGoesOn) {
    Shoot s;
    // The missing photo comes first, so the three files done afterwards show that its failure did
    // not end the run.
    const auto r = FileOps::transfer({s.dir.file("src/gone.CR3"), s.raw}, s.dst, false, false, {}, never);
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0], std::make_pair(QString("gone.CR3"), QString("No such file or directory")));
    EXPECT_EQ(r.done, 3);
    // The destination folder doesn't exist and isn't created, so each of the three files fails on
    // its own.
    const auto missing = FileOps::transfer({s.raw}, s.dir.file("nowhere"), false, false, {}, never);
    EXPECT_EQ(missing.failed.size(), 3u);
    EXPECT_EQ(missing.done, 0);
}

namespace {
// A drive that fills up at the first file a move writes.
class FullAtTheFirstCopy : public FileSystem {
public:
    // The counter is compared before it is raised: the first call gets ENOSPC without touching fd,
    // and later calls reach the real file system.
    int createNew(const QString& p, int& fd) override { return full_++ == 0 ? ENOSPC : FileSystem::createNew(p, fd); }

private:
    int full_ = 0;
};
}  // namespace

TEST(FileOpsTransfer, TheTagFileStaysWithAPhotoThatWasNotMoved) {
    QTemporaryDir other("/dev/shm/quillmoor-test-XXXXXX");
    Shoot s;
    if (!other.isValid() || FileOps::sameVolume(s.src, other.path())) GTEST_SKIP() << "no second file system";
    FullAtTheFirstCopy drive;
    Calls calls;
    const auto r = FileOps::transfer({s.raw}, other.path(), true, false, calls.record(), never, drive);
    EXPECT_EQ(r.done, 1);
    ASSERT_EQ(r.failed.size(), 2u);
    EXPECT_EQ(r.failed[0], std::make_pair(QString("IMG_0001.CR3"), QString("No space left on device")));
    EXPECT_EQ(r.failed[1], std::make_pair(QString("IMG_0001.xmp"), QString("It stays with IMG_0001.CR3, which wasn’t moved")));
    EXPECT_EQ(names(other.path(), QDir::Hidden), QStringList({"IMG_0001.JPG"}));
    EXPECT_EQ(readAll(s.dir.file("src/IMG_0001.xmp")), "tags");
    // Progress is reported for failed and held-back files too. The tag file comes last, when the
    // fate of both photos is known.
    EXPECT_EQ(calls.progress.size(), 3u);
    EXPECT_EQ(std::get<2>(calls.progress.back()), "IMG_0001.xmp");
}

namespace {
// A copy or a move that meets a failing call at any step, or a drive that stops answering,
// leaves no file under a real name that differs from its source, and a move never loses
// a file: each one is whole at its source or at the destination.
void failEveryStep(bool move) {
    // The destination on a second file system when there is one: a move then copies, and
    // syncing a memory file system costs nothing, which keeps the many runs quick.
    QTemporaryDir other("/dev/shm/quillmoor-test-XXXXXX");
    const bool twoVolumes = other.isValid() && !FileOps::sameVolume(QDir::tempPath(), other.path());
    const std::map<QString, QByteArray> files{{"IMG_0001.CR3", pattern((4 << 20) + 7, 3)},  // two chunks
                                              {"IMG_0001.JPG", "jpeg"},
                                              {"IMG_0001.xmp", QByteArray()}};
    const QStringList all{"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.xmp"};
    for (bool dies : {false, true}) {
        // No upper bound is needed: the loop ends with the first run that finishes before reaching
        // its failing step. Folders are made afresh inside it, so one run's leftovers can't affect
        // the next.
        for (long step = 1;; ++step) {
            SCOPED_TRACE(QString("step %1%2").arg(step).arg(dies ? " and after" : "").toStdString());
            // A copy reads from memory too; a move has to cross file systems.
            QTemporaryDir base(move || !twoVolumes ? QDir::tempPath() + "/quillmoor-test-XXXXXX"
                                                   : other.path() + "/XXXXXX");
            QTemporaryDir away(other.path() + "/XXXXXX");
            const QString src = base.path() + "/src";
            QDir().mkpath(src);
            for (const auto& [n, bytes] : files) {
                QFile f(src + "/" + n);
                f.open(QIODevice::WriteOnly);
                f.write(bytes);
            }
            const QString dst = twoVolumes ? away.path() : base.path() + "/dst";
            QDir().mkpath(dst);
            // With step 3, the first round fails the third call alone, and the second round fails
            // the third and all later ones.
            FaultyFileSystem fs(dies ? std::set<long>{} : std::set<long>{step}, dies ? step : 0);
            const auto r = FileOps::transfer({src + "/IMG_0001.CR3"}, dst, move, true, {}, never, fs);

            // Hidden files are left out on purpose: an unfinished copy may exist as long as it
            // doesn't carry a real name.
            for (const QString& n : names(dst)) EXPECT_EQ(readAll(dst + "/" + n), files.at(n)) << n.toStdString();
            for (const auto& [n, bytes] : files) {
                const bool atSource = QFileInfo::exists(src + "/" + n);
                if (atSource) {
                    EXPECT_EQ(readAll(src + "/" + n), bytes);
                }
                EXPECT_TRUE(atSource || QFileInfo::exists(dst + "/" + n)) << n.toStdString() << " is lost";
                EXPECT_TRUE(move || atSource);
            }
            // A tag file leaves only with every photo that shares it.
            if (move && (QFileInfo::exists(src + "/IMG_0001.CR3") || QFileInfo::exists(src + "/IMG_0001.JPG")))
                EXPECT_TRUE(QFileInfo::exists(src + "/IMG_0001.xmp")) << "the tags left a photo behind";
            // Whatever is counted done is there; whatever is not was reported.
            if (r.done == 3) {
                EXPECT_EQ(names(dst), all);
            }
            // A drive that has stopped answering can't carry out the clean-up either, so a full
            // account and no hidden leftovers are demanded only after a single failure.
            if (!dies) {
                EXPECT_EQ(r.done + int(r.failed.size()), 3);
                EXPECT_EQ(names(dst, QDir::Hidden), names(dst)) << "a hidden copy was left behind";
            }
            // The fault was never reached, so this was an undisturbed run and must have finished
            // all three files.
            if (!fs.failed()) {
                EXPECT_EQ(r.done, 3);
                break;
            }
        }
    }
}
}  // namespace

TEST(FileOpsTransfer, ACopyFailingAtAnyStepLeavesNoBadCopy) { failEveryStep(false); }
TEST(FileOpsTransfer, AMoveFailingAtAnyStepLosesNothing) { failEveryStep(true); }
