#include "import/CardScanner.h"
#include "import/FileHasher.h"
#include "import/ImportEngine.h"
#include "import/ImportPlanner.h"
#include "import/ImportReceipt.h"
#include "import/ImportRecord.h"
#include "ImportFixtures.h"
#include "OtherProcesses.h"
#include "platform/Leftovers.h"
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <sys/resource.h>
#include <gtest/gtest.h>

namespace {
struct Engine : ::testing::Test {
    TestFolder dir;
    ImportSource source;
    std::vector<ImportEngine::Event> events;

    void SetUp() override {
        source = {dir.file("card"), "EOS_DIGITAL", true, QString("CARD-1")};
        // One chunk and a bit, so progress is reported more than once.
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0001.CR3", (9 << 19) + 17, 1, 1795000007.25);
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0002.CR3", 300000, 2, 1795000014);
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0002.JPG", 120000, 3, 1795000021);
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0003.CR3", 0, 4, 1795000028);
        writeFile(dir, "card/DCIM/101EOSR5/KT1_0001.CR3", 5000, 5, 1795000035);
    }
    ImportPlan plan(const QStringList& bases) {
        return ImportPlanner::plan(source, CardScanner::scan(source), "Job", bases);
    }
    ImportEngine::Result run(ImportEngine& e) {
        events.clear();
        return e.run([this](const ImportEngine::Event& ev) { events.push_back(ev); });
    }
    int index(const ImportPlan& p, const QString& name) {
        for (int i = 0; i < int(p.files.size()); ++i)
            if (p.files[i].name() == name) return i;
        return -1;
    }
    static QString sha(const QString& path) {
        try {
            return FileHasher::sha256AndSize(path, AlignedBuffer(1 << 20)).sha256;
        } catch (const ImportFailure&) {
            return QString();
        }
    }
    QStringList snapshot() {
        QStringList s;
        for (const auto& f : CardScanner::scan(source).files)
            s << f.relative + QString::number(f.size) + QString::number(f.modified, 'f', 9) + sha(f.path);
        return s;
    }
    static void flipByte(const QString& path) {
        const int fd = ::open(path.toUtf8().constData(), O_RDWR);
        char c = 0;
        if (::pread(fd, &c, 1, 100) == 1) {
            c = char(~c);
            ::pwrite(fd, &c, 1, 100);
        }
        ::close(fd);
    }
};
}  // namespace

TEST_F(Engine, CopiesEveryFileToBothPlacesChecksAndRecordsIt) {
    const QStringList before = snapshot();
    ImportEngine engine(plan({dir.file("main"), dir.file("backup")}));
    std::vector<QString> tempsSeen;
    engine.hooks.afterWrite = [&](int, const QString& temp, int) { tempsSeen.push_back(temp); };
    const auto r = run(engine);
    EXPECT_EQ(r.copied, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(r.failed.empty());
    EXPECT_FALSE(r.halted);
    EXPECT_EQ(r.retried, 0);
    // Hidden, named by the planned name and by their writer, and each of its own.
    const QString firstTemp = dir.file("main/Job/.KT1_0001.CR3." + Leftovers::ownerTag() + "-");
    EXPECT_TRUE(tempsSeen.front().startsWith(firstTemp) && tempsSeen.front().endsWith(".quillmoor-partial"))
        << tempsSeen.front().toStdString();
    EXPECT_EQ(QSet<QString>(tempsSeen.begin(), tempsSeen.end()).size(), qsizetype(tempsSeen.size()));
    for (std::size_t k = 0; k < 2; ++k) {
        const ImportTarget& t = engine.plan.targets[k];
        for (int i : r.copied) {
            const QString copy = t.folder + "/" + r.saved[k].value(i);
            EXPECT_EQ(sha(copy), r.hashes.value(i));
            EXPECT_EQ(sha(copy), sha(engine.plan.files[i].path));
            EXPECT_NEAR(QFileInfo(copy).lastModified().toMSecsSinceEpoch() / 1000.0, engine.plan.files[i].modified, 0.01);
        }
        const auto lines = ImportRecord::read(t.folder + "/" + importRecordName);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[4].f, "KT1_0001-2.CR3");
        EXPECT_EQ(lines[4].v, QString("CARD-1"));
        EXPECT_EQ(lines[4].k, engine.plan.files[4].key());
    }
    EXPECT_TRUE(partials(engine.plan).isEmpty());
    EXPECT_EQ(snapshot(), before);

    // Event order for the big file: started, progress pairs, checked 0 and 1, placed 0 and 1,
    // bytes, done.
    ASSERT_EQ(events[0].kind, ImportEngine::Event::started);
    std::vector<ImportEngine::Event::Kind> kinds;
    for (const auto& e : events) {
        if (e.file == 1 && e.kind == ImportEngine::Event::started) break;
        kinds.push_back(e.kind);
    }
    using E = ImportEngine::Event;
    EXPECT_EQ(kinds, (std::vector<E::Kind>{E::started, E::writing, E::bytes, E::writing, E::bytes, E::checked,
                                           E::checked, E::placed, E::placed, E::bytes, E::done}));
    EXPECT_EQ(events.back().kind, E::done);
    const auto lastBytes = std::find_if(events.rbegin(), events.rend(), [](auto& e) { return e.kind == E::bytes; });
    EXPECT_EQ(lastBytes->bytesDone, lastBytes->bytesTotal);
    // The empty file reports no writing progress.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.file == 3 && e.kind == E::writing; }), 0);
}

TEST_F(Engine, DamagedCopiesAreRetriedThenReportedAndLoseNothing) {
    ImportPlan p = plan({dir.file("a"), dir.file("b")});
    const int once = index(p, "KT1_0002.CR3"), always = index(p, "KT1_0002.JPG");
    ImportEngine engine(p);
    engine.hooks.afterWrite = [&](int i, const QString& temp, int attempt) {
        // Damage only the backup's copy: the main copy already matched and must go too.
        if (!temp.startsWith(dir.file("b"))) return;
        if ((i == once && attempt == 1) || i == always) flipByte(temp);
    };
    const auto r = run(engine);
    EXPECT_EQ(r.retried, 2);
    EXPECT_FALSE(r.halted);
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed.at(always), "The copy of KT1_0002.JPG on this computer didn't match the card");
    EXPECT_EQ(r.copied.size(), 4u);
    EXPECT_FALSE(QFile::exists(dir.file("a/Job/KT1_0002.JPG")));
    EXPECT_FALSE(QFile::exists(dir.file("b/Job/KT1_0002.JPG")));
    EXPECT_EQ(sha(dir.file("b/Job/KT1_0002.CR3")), r.hashes.value(once));
    EXPECT_TRUE(partials(p).isEmpty());
    // Next time only the photo that failed is new.
    EXPECT_EQ(plan({dir.file("a"), dir.file("b")}).newIndices(), (std::vector<int>{always}));
}

TEST_F(Engine, StopCardPulledAndUnreadablePhoto) {
    {   // Stop asked for before the run: the folders are made, nothing is copied or said.
        ImportEngine engine(plan({dir.file("early")}));
        engine.requestStop();
        const auto r = run(engine);
        EXPECT_TRUE(r.stopped);
        EXPECT_TRUE(r.copied.empty());
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(QFileInfo(dir.file("early/Job")).isDir());
        EXPECT_TRUE(entries(dir.file("early/Job")).isEmpty());
    }
    {   // Stop asked for while a file is read: that file finishes, nothing after it starts.
        ImportEngine engine(plan({dir.file("s")}));
        engine.hooks.beforeRead = [&](int i, const SourceFile&) {
            if (i == 1) engine.requestStop();
        };
        const auto r = run(engine);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.copied, (std::vector<int>{0, 1}));
        EXPECT_EQ(events.back().kind, ImportEngine::Event::done);
    }
    {   // A photo deleted from the card while the card stays: fails twice, the rest come.
        ImportEngine engine(plan({dir.file("d")}));
        engine.hooks.beforeRead = [&](int i, const SourceFile& f) {
            if (i == 2) QFile::remove(f.path);
        };
        const auto r = run(engine);
        EXPECT_EQ(r.failed.size(), 1u);
        EXPECT_EQ(r.failed.at(2), "Couldn't open KT1_0002.JPG on the card (No such file or directory)");
        EXPECT_EQ(r.copied.size(), 4u);
        EXPECT_FALSE(r.halted);
        EXPECT_EQ(r.retried, 1);
    }
    {   // The card taken out: one failure, the card's message, and the import halts.
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0002.JPG", 120000, 3, 1795000021);
        ImportPlan p = plan({dir.file("p")});
        ImportEngine engine(p);
        int readsOfTheFile = 0;
        engine.hooks.beforeRead = [&](int i, const SourceFile&) {
            if (i != 2) return;
            ++readsOfTheFile;
            QDir().rename(dir.file("card"), dir.file("pulled"));
        };
        const auto r = run(engine);
        QDir().rename(dir.file("pulled"), dir.file("card"));
        EXPECT_EQ(r.copied, (std::vector<int>{0, 1}));
        ASSERT_EQ(r.failed.size(), 1u);
        EXPECT_EQ(r.failed.at(2), "The card was taken out while this photo was being copied");
        EXPECT_EQ(r.halted, QString("The card was taken out before the import finished."));
        EXPECT_EQ(r.retried, 1);
        EXPECT_EQ(readsOfTheFile, 1);  // no second attempt at a card that is gone
        EXPECT_TRUE(partials(p).isEmpty());
        EXPECT_EQ(plan({dir.file("p")}).newIndices().size(), 3u);
    }
}

// A name taken after planning is never replaced. The temporary copies that imports cut off
// outright (SIGKILL, a power cut) left are cleared, and only those: one whose writer still runs,
// in this process (another import window) or another, or whose writer this computer cannot know
// (another computer on a shared drive, a name without its writer), stays, as does anything
// else of a similar name.
TEST_F(Engine, NamesTakenAfterPlanningAndLeftoversOfEndedImportsAreHandled) {
    const pid_t ended = endedProcess();
    const RunningProcess other;
    ASSERT_GT(other.pid, 0);
    ImportPlan p = plan({dir.file("r")});
    QDir().mkpath(dir.file("r/Job"));
    const QString taken = dir.write("r/Job/KT1_0001.CR3", seeded(2000, 77));
    const QByteArray endedTag = Leftovers::uniqueTagOf(ended);
    const QStringList cleared = {temporaryName("KT1_0002.CR3", endedTag),
                                 temporaryName("OTHER_9999.JPG", endedTag)};  // of a file not in this plan
    for (const QString& name : cleared) dir.write("r/Job/" + name, seeded(10, 1));
    struct Kept {
        const char* why;
        QString name;
    };
    const std::vector<Kept> kept = {
        {"this process: an import another window runs", temporaryName("KT1_0002.CR3")},
        {"an import another process runs", temporaryName("KT1_0002.CR3", Leftovers::uniqueTagOf(other.pid))},
        {"written on another computer", temporaryName("KT1_0002.CR3", "00000000-" + QByteArray::number(ended) + "-0123456789ab")},
        {"a name without its writer", ".KT1_0002.CR3.quillmoor-partial"},
        {"not a temporary copy", ".hidden-keep"},
    };
    for (const Kept& k : kept) dir.write("r/Job/" + k.name, "stays");
    const QString folder = temporaryName("other", endedTag);
    dir.write("r/Job/" + folder + "/keep.txt", "not ours: a folder");
    const auto r = run(*std::make_unique<ImportEngine>(p));
    EXPECT_TRUE(r.failed.empty());
    EXPECT_EQ(readAll(taken), seeded(2000, 77));
    EXPECT_EQ(r.saved[0].value(0), "KT1_0001-2.CR3");
    EXPECT_EQ(r.saved[0].value(4), "KT1_0001-3.CR3");
    for (const QString& name : cleared) EXPECT_FALSE(QFile::exists(dir.file("r/Job/" + name))) << name.toStdString();
    for (const Kept& k : kept) EXPECT_EQ(readAll(dir.file("r/Job/" + k.name)), "stays") << k.why;
    EXPECT_TRUE(QFile::exists(dir.file("r/Job/" + folder + "/keep.txt")));
    const auto lines = ImportRecord::read(dir.file("r/Job/") + importRecordName);
    EXPECT_EQ(lines[0].f, "KT1_0001-2.CR3");
}

TEST_F(Engine, NothingNewAndAFolderSource) {
    {   // Nothing new: the folders are made and cleared, and nothing is said.
        ImportEngine first(plan({dir.file("n")}));
        run(first);
        dir.write("n/Job/" + temporaryName("KT1_0009.CR3", Leftovers::uniqueTagOf(endedProcess())), seeded(10, 3));
        const ImportPlan again = plan({dir.file("n")});
        ASSERT_TRUE(again.newIndices().empty());
        ImportEngine engine(again);
        const auto r = run(engine);
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(r.copied.empty() && r.failed.empty() && r.hashes.isEmpty());
        EXPECT_FALSE(r.stopped);
        EXPECT_FALSE(r.halted);
        EXPECT_TRUE(partials(again).isEmpty());
    }
    {   // A folder is not a card: its record lines name the folder and carry no volume.
        source = {dir.file("card/DCIM"), "DCIM", false, std::nullopt};
        ImportEngine engine(plan({dir.file("f")}));
        const auto r = run(engine);
        ASSERT_EQ(r.copied.size(), 5u);
        const auto lines = ImportRecord::read(dir.file("f/Job/") + importRecordName);
        ASSERT_EQ(lines.size(), 5u);
        for (const auto& line : lines) {
            EXPECT_FALSE(line.v.has_value());
            EXPECT_EQ(line.c, QString("DCIM"));
        }
    }
    {   // Its messages name the folder, never a card.
        source = {dir.file("card/DCIM"), "DCIM", false, std::nullopt};
        const ImportPlan p = plan({dir.file("g")});
        ImportEngine engine(p);
        const int deleted = index(p, "KT1_0002.JPG"), last = int(p.files.size()) - 1;
        engine.hooks.beforeRead = [&](int i, const SourceFile& f) {
            if (i == deleted) QFile::remove(f.path);
            if (i == last) QDir().rename(dir.file("card"), dir.file("moved"));
        };
        const auto r = run(engine);
        QDir().rename(dir.file("moved"), dir.file("card"));
        EXPECT_EQ(r.failed.at(deleted), "Couldn't open KT1_0002.JPG in the source folder (No such file or directory)");
        EXPECT_EQ(r.failed.at(last), "The source folder went away while this photo was being copied");
        EXPECT_EQ(r.halted, QString("The source folder went away before the import finished."));
    }
}

TEST_F(Engine, FolderProblemsHaltBeforeAnything) {
    dir.write("blocked", "a file where a folder should be");
    ImportEngine engine(plan({dir.file("main"), dir.file("blocked")}));
    const auto r = run(engine);
    EXPECT_TRUE(QFileInfo(dir.file("main/Job")).isDir());
    EXPECT_EQ(r.halted, QString("Couldn't make the folder “Job” on this computer: Not a directory"));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(r.copied.empty());

    ImportEngine unplugged(plan({"/media/quillmoor-test/Backup SSD"}));
    const auto u = run(unplugged);
    EXPECT_EQ(u.halted, QString("Couldn't make the folder “Job”: the drive it goes on isn't connected "
                                "(/media/quillmoor-test/Backup SSD)"));
    EXPECT_FALSE(QFileInfo::exists("/media/quillmoor-test"));
}

TEST_F(Engine, AFolderThatLeadsIntoTheCardSinceThePlanGetsNothing) {
    // Checked and planned, then the import folder became a link into the card: the engine
    // asks again, and neither it nor the receipt writes anything there.
    const ImportPlan p = plan({dir.file("main")});
    dir.mkdir("main");
    QFile::link(dir.file("card/DCIM/100EOSR5"), dir.file("main/Job"));
    dir.write("card/DCIM/100EOSR5/.KT1_0009.CR3.quillmoor-partial", "the card's own");
    const QStringList before = snapshot();
    const QStringList names = entries(dir.file("card/DCIM/100EOSR5"));
    ImportEngine engine(p);
    const auto r = run(engine);
    EXPECT_EQ(r.halted, QString("The folder “Job” in the main copy’s folder leads into the folder you’re importing from. "
                                "Choose another name, or another place for the main copy."));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(r.copied.empty());
    EXPECT_TRUE(ImportReceipt::write(p, r, std::nullopt, dir.file("history")).isEmpty());
    EXPECT_EQ(entries(dir.file("card/DCIM/100EOSR5")), names);
    EXPECT_EQ(snapshot(), before);
}

TEST(TemporaryName, FitsTheNameLimit) {
    EXPECT_EQ(temporaryName("A.CR3", "3fa2c19e-4711-0123456789ab"), ".A.CR3.3fa2c19e-4711-0123456789ab.quillmoor-partial");
    EXPECT_NE(temporaryName("A.CR3"), temporaryName("A.CR3"));
    const QString longName = QString(120, QChar(0x00E9)) + ".CR3";  // 244 bytes of UTF-8
    const QString t = temporaryName(longName);
    EXPECT_LE(t.toUtf8().size(), 255);
    EXPECT_TRUE(t.startsWith('.') && t.contains("." + Leftovers::ownerTag() + "-") && t.endsWith(".quillmoor-partial"));
    EXPECT_EQ(QString::fromUtf8(t.toUtf8()), t);  // no character cut in half
}

TEST_F(Engine, FileTheDriveRefusesFailsAloneAndTheImportGoesOn) {
    // A clip too large for the destination's file system (EFBIG, as on FAT32 over 4 GiB),
    // here provoked with a file-size limit on this process.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const rlimit limit{2 << 20, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // A name that fits on the card but not once the clash suffix is added.
    const QString longName = QString(251, 'L') + ".JPG";
    writeFile(dir, "card/DCIM/100EOSR5/" + longName, 10, 9);
    writeFile(dir, "dest/Job/" + longName, 10, 10);
    ImportPlan p = plan({dir.file("dest")});
    const int big = index(p, "KT1_0001.CR3"), named = index(p, longName);
    ASSERT_EQ(p.targets[0].names.value(named), QString(251, 'L') + "-2.JPG");
    ImportEngine engine(p);
    const auto r = run(engine);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(r.halted);
    EXPECT_EQ(r.failed.size(), 2u);
    EXPECT_EQ(r.failed.at(big), "KT1_0001.CR3 is too large for the file system of this computer");
    EXPECT_TRUE(r.failed.at(named).startsWith("Couldn't name the copy LLL")) << r.failed.at(named).toStdString();
    EXPECT_TRUE(r.failed.at(named).endsWith("(File name too long)"));
    EXPECT_EQ(r.copied.size(), 4u);
    EXPECT_TRUE(partials(p).isEmpty());
}
