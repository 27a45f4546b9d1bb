// The engine under every failure a drive or a card can produce, injected through its file
// primitives: what it reports, what it retries, and that it never leaves a wrong file.
#include "import/CardScanner.h"
#include "import/ImportEngine.h"
#include "import/ImportPlanner.h"
#include "import/ImportRecord.h"
#include "FaultyImportFiles.h"
#include "ImportFixtures.h"
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {
using Call = FaultyImportFiles::Call;
using Event = ImportEngine::Event;

// A card of three files, imported into "main" and "b" (the backup), both on this computer.
struct Card {
    // Declared before source, whose initializer calls dir.file: members are built in declaration
    // order, so swapping them would use a folder object that doesn't exist yet.
    TestFolder dir;
    ImportSource source{dir.file("card"), "EOS_DIGITAL", true, QString("CARD-1")};
    Card() {
        // These files become indices 0, 1 and 2 of the plan, the numbers the cases use in copied,
        // failed and the hooks.
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0001.CR3", 5000000, 1, 1795000007);  // two chunks
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0002.JPG", 120000, 2, 1795000014);
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0003.CR3", 300000, 3, 1795000021);
    }
    // Scans the card anew on each call, so a second import plans from what the card and both
    // targets hold by then. Target 0 is main and target 1 is the backup.
    ImportPlan plan() const {
        return ImportPlanner::plan(source, CardScanner::scan(source), "Job", {dir.file("main"), dir.file("b")});
    }
};

// Keeps the plan beside the result and events, because those name files and targets by index and
// the checks below need the plan to turn them into paths, sizes and keys.
struct Outcome {
    ImportPlan plan;
    ImportEngine::Result result;
    std::vector<Event> events;
};

Outcome import(const Card& card, std::shared_ptr<ImportFiles> files,
               const std::function<void(ImportEngine&)>& prepare = {}) {
    Outcome run{card.plan(), {}, {}};
    ImportEngine engine(run.plan, {}, std::move(files));
    // Runs after the engine exists and before it starts, so a case can set hooks and read the
    // plan.
    if (prepare) prepare(engine);
    run.result = engine.run([&](const Event& e) { run.events.push_back(e); });
    return run;
}

// Every file ends with a `bytes` event, failed ones too, whose count rises by its size.
void expectBytesAfterEveryFile(const Outcome& run) {
    // With all three files ended, the bytes events before their ends must read 5000000, 5120000
    // and 5420000. A run halted at the first file has just the first of these to check.
    std::int64_t done = 0;
    for (std::size_t n = 0; n < run.events.size(); ++n) {
        const Event& e = run.events[n];
        if (e.kind != Event::done && e.kind != Event::failed) continue;
        done += run.plan.files[std::size_t(e.file)].size;
        // Stops here if an end event comes first, since n - 1 would wrap round to a huge index.
        ASSERT_GT(n, 0u);
        EXPECT_EQ(run.events[n - 1].kind, Event::bytes) << "file " << e.file;
        EXPECT_EQ(run.events[n - 1].bytesDone, done) << "file " << e.file;
    }
}

void expectCopiesMatchTheCard(const Outcome& run) {
    // Looks copies up by the name they were saved under, which can differ from the planned one, as
    // with KT1_0002-2.JPG. A file that reached just one target isn't in copied and is left to the
    // case's own checks.
    for (int i : run.result.copied)
        for (std::size_t k = 0; k < run.plan.targets.size(); ++k)
            EXPECT_EQ(readAll(run.plan.targets[k].folder + "/" + run.result.saved[k].value(i)),
                      readAll(run.plan.files[std::size_t(i)].path));
}

// The targets where the run reported a copy of the file placed under its final name.
std::vector<int> placedOn(const Outcome& run, int file) {
    std::vector<int> targets;
    for (const Event& e : run.events)
        if (e.kind == Event::placed && e.file == file) targets.push_back(e.target);
    return targets;
}

std::optional<ImportFailure::Kind> failureKind(const Outcome& run, int file) {
    for (const Event& e : run.events)
        if (e.kind == Event::failed && e.file == file) return e.failure;
    return std::nullopt;
}

// Matches lines by the file's key and not its name, so a copy saved under a suffixed name still
// counts and a line written twice gives 2.
int recordLinesFor(const Outcome& run, int target, int file) {
    int n = 0;
    for (const auto& line : ImportRecord::read(run.plan.targets[std::size_t(target)].folder + "/" + importRecordName))
        n += line.k == run.plan.files[std::size_t(file)].key();
    return n;
}
}  // namespace

// Runs each row of the table on a fresh card: a first import with the row's faults, compared with
// the expected result, then a second with the real primitives in which nothing may fail. Paths
// choose where a fault hits: temporary copies begin with a dot, so "/b/Job/.KT1_0002" hits the
// backup's temporary copy and "/b/Job/KT1_0002" its final name, while "/b/Job/" hits both.
TEST(ImportFaults, EachFailureIsReportedRetriedOrHaltedAsItShouldBe) {
    const QString full = "this computer is full";
    struct Case {
        const char* what;
        std::vector<FaultyImportFiles::Fault> faults;
        std::vector<int> copied;
        // Keyed by file index. Files after a halt are in neither copied nor failed.
        std::map<int, QString> failed;
        std::optional<QString> halted;
        // Files that failed a first attempt: 1 whether the second succeeds, fails or is cut short,
        // as on the read-only backup.
        int retried = 0;
        std::function<void(const Outcome&, const FaultyImportFiles&)> also = {};
        std::function<void(ImportEngine&)> prepare = {};
        std::size_t writeAtMost = 0;
        bool leavesPartial = false;
        bool noExclusiveRename = false;
    } cases[] = {
        {"the backup fills up: two attempts, then the import halts with the drive's message",
         {{Call::write, ENOSPC, "/b/Job/"}}, {}, {{0, full}}, full, 1,
         [](const Outcome&, const FaultyImportFiles& f) { EXPECT_EQ(f.count(Call::createCopy, "/b/Job/"), 2); }},
        {"the backup turns read-only: its first cause, and no second attempt into it",
         {{Call::write, EROFS, "/b/Job/", 2}, {Call::remove, EROFS, "/b/Job/"}},
         {0}, {{1, "Couldn't write to this computer (Read-only file system)"}},
         "Couldn't write to this computer (Read-only file system)", 1,
         [](const Outcome&, const FaultyImportFiles& f) { EXPECT_EQ(f.count(Call::createCopy, "/b/Job/.KT1_0002"), 1); },
         {}, 0, true},
        {"a copy that could not be removed stays hidden, and the retry writes one of its own",
         {{Call::write, EIO, "/b/Job/.KT1_0002", 0, 1}, {Call::remove, EIO, "/b/Job/.KT1_0002"}},
         {0, 1, 2}, {}, {}, 1,
         [](const Outcome& run, const FaultyImportFiles&) { EXPECT_EQ(partials(run.plan).size(), 1); },
         {}, 0, true},
        {"short writes are continued until every byte is written", {}, {0, 1, 2}, {}, {}, 0, {}, {}, 1000},
        {"interrupted writes are repeated", {{Call::write, EINTR, "/Job/", 0, 3}}, {0, 1, 2}, {}, {}, 0},
        {"no free name left", {{Call::rename, EEXIST, "/main/Job/KT1_0002"}}, {0},
         {{1, "Couldn't find a free name for KT1_0002.JPG"}}, "Couldn't find a free name for KT1_0002.JPG", 1,
         [](const Outcome&, const FaultyImportFiles& f) { EXPECT_EQ(f.count(Call::rename, "/main/Job/KT1_0002"), 20000); }},
        {"the backup can't be named in either attempt: the main copy stays with its record line",
         {{Call::rename, EIO, "/b/Job/"}}, {},
         {{0, "Couldn't name the copy KT1_0001.CR3 on this computer (Input/output error)"}},
         "Couldn't name the copy KT1_0001.CR3 on this computer (Input/output error)", 1,
         [](const Outcome& run, const FaultyImportFiles& f) {
             EXPECT_EQ(run.result.saved[0].value(0), "KT1_0001.CR3");
             EXPECT_EQ(readAll(run.plan.targets[0].folder + "/KT1_0001.CR3"), readAll(run.plan.files[0].path));
             // One line although the file took two attempts: the second must not record the main
             // copy again.
             EXPECT_EQ(recordLinesFor(run, 0, 0), 1);
             EXPECT_EQ(f.count(Call::createCopy, "/main/Job/.KT1_0001"), 1);  // attempt 2 wrote the backup only
             EXPECT_EQ(f.count(Call::createCopy, "/b/Job/.KT1_0001"), 2);
             // Only the main copy stays, and the events say so.
             EXPECT_EQ(placedOn(run, 0), std::vector<int>{0});
             // Here an EIO on the final name is reported as write and halts the run; an ENOENT
             // that concerns one name is reported as refused, and the run goes on.
             EXPECT_EQ(failureKind(run, 0), ImportFailure::write);
         }},
        {"the backup can't be named the first time: attempt 2 writes only the backup",
         {{Call::rename, EIO, "/b/Job/", 0, 1}}, {0, 1, 2}, {}, {}, 1,
         [](const Outcome& run, const FaultyImportFiles& f) {
             EXPECT_EQ(recordLinesFor(run, 0, 0), 1);
             EXPECT_EQ(recordLinesFor(run, 1, 0), 1);
             // The fault has times 1, so the first rename into the backup fails and the second
             // attempt's goes through without writing main again.
             EXPECT_EQ(f.count(Call::createCopy, "/main/Job/.KT1_0001"), 1);
         }},
        // A drive that refuses one name (FUSE exFAT answers ENOENT for a backslash) takes a
        // plain one: that file fails alone, with why, and the import goes on.
        {"the backup refuses one name for a copy", {{Call::createCopy, ENOENT, "/b/Job/.KT1_0002"}}, {0, 2},
         {{1, "this computer doesn't accept the name KT1_0002.JPG (No such file or directory)"}}, {}, 1,
         [](const Outcome& run, const FaultyImportFiles&) {
             EXPECT_EQ(failureKind(run, 1), ImportFailure::refused);
             // Copies get their final names after both were written and checked, so a refusal
             // while creating the backup's leaves main without one too.
             EXPECT_TRUE(placedOn(run, 1).empty());
         }},
        {"the backup refuses one final name: the main copy stays", {{Call::rename, ENOENT, "/b/Job/KT1_0002"}}, {0, 2},
         {{1, "Couldn't name the copy KT1_0002.JPG on this computer (No such file or directory)"}}, {}, 1,
         [](const Outcome& run, const FaultyImportFiles&) {
             // By the time the backup's name is refused, main has been renamed, so one target has
             // a saved name and the other has no entry.
             EXPECT_EQ(failureKind(run, 1), ImportFailure::refused);
             EXPECT_EQ(run.result.saved[0].value(1), "KT1_0002.JPG");
             EXPECT_FALSE(run.result.saved[1].contains(1));
         }},
        {"the same error for a plain name too is the drive's: the import halts", {{Call::createCopy, ENOENT, "/b/Job/"}}, {},
         {{0, "Couldn't write to this computer (No such file or directory)"}},
         "Couldn't write to this computer (No such file or directory)", 1},
        {"a copy can't be read back", {{Call::readBack, EIO, "/b/Job/.KT1_0003"}}, {0, 1},
         {{2, "Couldn't read back the copy of KT1_0003.CR3 on this computer"}}, {}, 1,
         [](const Outcome& run, const FaultyImportFiles&) {
             EXPECT_TRUE(placedOn(run, 2).empty());  // the main copy matched, but none was kept
             // The injected exception carries the kind read, yet the event says mismatch: a copy
             // that can't be read back is reported like one that differs.
             EXPECT_EQ(failureKind(run, 2), ImportFailure::mismatch);
         }},
        {"a card file can't be read", {{Call::readAt, EIO, "KT1_0002"}}, {0, 2},
         {{1, "Couldn't read KT1_0002.JPG from the card (Input/output error)"}}, {}, 1},
        {"a copy can't be flushed", {{Call::sync, EIO, "/b/Job/"}}, {},
         {{0, "Couldn't finish writing KT1_0001.CR3 to this computer (Input/output error)"}},
         "Couldn't finish writing KT1_0001.CR3 to this computer (Input/output error)", 1},
        {"a copy can't be closed", {{Call::close, EIO, "/b/Job/"}}, {},
         {{0, "Couldn't finish writing KT1_0001.CR3 to this computer"}}, "Couldn't finish writing KT1_0001.CR3 to this computer", 1},
        {"a card file grew since the scan", {}, {0, 2}, {{1, "KT1_0002.JPG wasn't the size the card said it was (120100 of 120000 bytes)"}}, {}, 1, {},
         [](ImportEngine& e) {
             // The scan is over by the time this hook runs, so the plan still expects 120000
             // bytes.
             e.hooks.beforeRead = [](int i, const SourceFile& f) {
                 QFile file(f.path);
                 // The size test lets the append happen once, however often the hook runs; a
                 // second would make 120200 bytes and change the message. The QFile closes as the
                 // lambda ends, so the bytes are written out before the read.
                 if (i == 1 && file.size() == 120000 && file.open(QIODevice::Append)) file.write(QByteArray(100, 'x'));
             };
         }},
        {"a card file shrank since the scan", {}, {0, 2}, {{1, "KT1_0002.JPG wasn't the size the card said it was (1000 of 120000 bytes)"}}, {}, 1, {},
         [](ImportEngine& e) {
             e.hooks.beforeRead = [](int i, const SourceFile& f) {
                 if (i == 1) QFile::resize(f.path, 1000);
             };
         }},
        {"a drive without exclusive renames: a name taken after planning is still never replaced", {}, {0, 1, 2}, {}, {}, 0,
         [](const Outcome& run, const FaultyImportFiles&) {
             EXPECT_EQ(run.result.saved[0].value(1), "KT1_0002-2.JPG");
             EXPECT_EQ(readAll(run.plan.targets[0].folder + "/KT1_0002.JPG"), "taken meanwhile");
         },
         [](ImportEngine& e) {
             // Copies the folder into the hook, which is called after this preparing function has
             // returned.
             e.hooks.beforeRead = [folder = e.plan.targets[0].folder](int i, const SourceFile&) {
                 if (i != 1) return;
                 QFile taken(folder + "/KT1_0002.JPG");
                 if (taken.open(QIODevice::NewOnly)) taken.write("taken meanwhile");
             };
         },
         0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        const auto files = std::make_shared<FaultyImportFiles>();
        // A copy, because the skip and times counters are counted down in it while the table stays
        // const.
        files->faults = c.faults;
        files->writeAtMost = c.writeAtMost;
        files->noExclusiveRename = c.noExclusiveRename;
        const Outcome run = import(card, files, c.prepare);
        EXPECT_EQ(run.result.copied, c.copied);
        EXPECT_EQ(run.result.failed, c.failed);
        EXPECT_EQ(run.result.halted, c.halted);
        EXPECT_EQ(run.result.retried, c.retried);
        if (!c.leavesPartial) {
            EXPECT_TRUE(partials(run.plan).isEmpty()) << partials(run.plan).join(", ").toStdString();
        }
        expectBytesAfterEveryFile(run);
        expectCopiesMatchTheCard(run);
        // Must come before the second import, which fills in missing copies and record lines and
        // would change what these checks read.
        if (c.also) c.also(run, *files);
        // Whatever a failure left behind, the next import copies the rest. A temporary copy that
        // could not be removed stays while its writer, this process, runs.
        const Outcome again = import(card, ImportFiles::real());
        // Holds even where a hook changed the card's file, since the new plan takes its size from
        // a new scan.
        EXPECT_TRUE(again.result.failed.empty());
        if (!c.leavesPartial) {
            EXPECT_TRUE(partials(again.plan).isEmpty());
        }
    }
}
