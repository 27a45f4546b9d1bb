/*
 * Runs ImportRun on a folder of four photos and watches it through its signals. A test gets a plan
 * from scan(), hands it to start(), then turns the event loop until `finished` arrives with the
 * result and the receipts. start() itself returns the reasons for refusing, so an empty list means
 * the import is under way. AwakeCounter takes the place of the service that keeps the computer
 * awake and shows when the hold is taken and let go.
 */
#include "import/ImportRun.h"
#include "ImportFixtures.h"
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {
// Counts the computer being kept awake: how many holds were taken and how many are held.
// A refusing counter counts the asking but holds nothing, as where no service answers.
struct AwakeCounter {
    // Shared and atomic because the factory's copies can outlive the options they were put in, and
    // a hold may be let go on another thread or after the ImportRun is gone.
    std::shared_ptr<std::atomic<int>> taken = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> held = std::make_shared<std::atomic<int>>(0);
    bool refuses = false;
    std::function<std::shared_ptr<void>(const QString&)> factory() const {
        // refuses is copied when factory() runs, so a test has to set it before it calls
        // options().
        return [taken = taken, held = held, refuses = refuses](const QString&) -> std::shared_ptr<void> {
            ++*taken;
            if (refuses) return nullptr;
            ++*held;
            // The int is just something to point at: the count falls in the deleter, when the last
            // copy of the pointer goes.
            return std::shared_ptr<int>(new int(0), [held](int* hold) {
                delete hold;
                --*held;
            });
        };
    }
};

struct Run : ::testing::Test {
    TestFolder dir;
    ImportSource source;
    ImportRun run;
    QSignalSpy planned{&run, &ImportRun::planned};
    QSignalSpy finished{&run, &ImportRun::finished};
    AwakeCounter awake;

    void SetUp() override {
        source = {dir.file("card"), "card", false, std::nullopt};
        // The sizes are 20000, 40000, 60000 and 80000 bytes, 200000 together, which the check of
        // the bytes events counts on.
        for (int n = 1; n <= 4; ++n) writeFile(dir, QString("card/DCIM/100TEST/IMG_%1.JPG").arg(n), 20000 * n, quint32(n));
    }
    ImportRun::Planned scan(const QString& name, const QStringList& bases) {
        run.scan(source, name, bases);
        EXPECT_TRUE(QTest::qWaitFor([&] { return planned.count() > 0; }, 10000));
        // Taking the plan out of the spy keeps the next wait from being met by an old one.
        return planned.takeLast().at(0).value<ImportRun::Planned>();
    }
    ImportRun::Options options(double slow = 0) {
        ImportRun::Options o;
        o.slowSeconds = slow;
        o.historyFolder = dir.file("history");
        o.keepAwake = awake.factory();
        return o;
    }
    ImportEngine::Result waitForEnd() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 20000));
        // The end stays in the spy, so the receipts beside it can still be read. A second import
        // in the same test would be handed this first result again.
        return finished.at(0).at(0).value<ImportEngine::Result>();
    }
};
}  // namespace

TEST_F(Run, OnlyTheLatestRequestIsDelivered) {
    // Two choices in quick succession: the first plan is worked out but never shown.
    run.scan(source, "First", {dir.file("a")});
    run.scan(source, "Second", {dir.file("b"), dir.file("c")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return planned.count() > 0; }, 10000));
    // Without this pause a late first plan would go unseen and the count of 1 would prove little.
    QTest::qWait(100);
    ASSERT_EQ(planned.count(), 1);
    const auto p = planned.at(0).at(0).value<ImportRun::Planned>();
    EXPECT_EQ(p.plan.folderName, "Second");
    EXPECT_EQ(p.plan.targets.size(), 2u);
    EXPECT_EQ(p.scan.files.size(), 4u);
    EXPECT_EQ(p.plan.newIndices().size(), 4u);

    // A plan of the scan in hand, then one given up: nothing arrives.
    planned.clear();
    run.plan(source, p.scan, p.camera, "Third", {dir.file("a")});
    run.supersede();
    QTest::qWait(300);
    EXPECT_EQ(planned.count(), 0);
}

TEST_F(Run, DefaultNameWhenNoneIsTyped) {
    const auto p = scan("", {dir.file("main")});
    // The expected day is worked out in local time, as a fixed text would fail in some time zones.
    EXPECT_EQ(p.plan.folderName, QDateTime::fromSecsSinceEpoch(1795000000).toString("yyyy-MM-dd"));
    EXPECT_TRUE(p.spaceProblems.isEmpty());
}

TEST_F(Run, ImportsWithEventsInOrderThenReceiptsAndHistory) {
    const auto p = scan("Job", {dir.file("main"), dir.file("backup")});
    QSignalSpy events(&run, &ImportRun::progressed);
    // `finished` must come after every event: count what had arrived by then. Being kept
    // awake is reported before the first event and given up before the end.
    int eventsBeforeEnd = -1;
    std::vector<std::pair<bool, int>> awakeReports;  // (held, events before it)
    QObject::connect(&run, &ImportRun::finished, &run, [&] {
        eventsBeforeEnd = events.count();
        EXPECT_FALSE(run.keepingAwake());
    });
    QObject::connect(&run, &ImportRun::keepingAwakeChanged, &run,
                     [&](bool held) { awakeReports.emplace_back(held, int(events.count())); });
    ASSERT_TRUE(run.start(p.plan, QString("EOS R5"), options()).isEmpty());
    EXPECT_TRUE(run.running());
    const auto result = waitForEnd();
    EXPECT_FALSE(run.running());
    EXPECT_EQ(result.copied.size(), 4u);
    EXPECT_EQ(eventsBeforeEnd, events.count());

    std::vector<ImportEngine::Event::Kind> kinds;
    std::int64_t lastBytes = -1;
    for (const auto& args : events) {
        const auto e = args.at(0).value<ImportEngine::Event>();
        kinds.push_back(e.kind);
        if (e.kind == ImportEngine::Event::bytes) {
            EXPECT_GE(e.bytesDone, lastBytes);
            lastBytes = e.bytesDone;
        }
    }
    // Bytes are counted once per photo, not once per folder: the total is 200000 although two
    // folders receive the files.
    EXPECT_EQ(lastBytes, 200000);
    EXPECT_EQ(kinds.front(), ImportEngine::Event::started);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ImportEngine::Event::done), 4);
    // Four photos checked in two folders give 8, while done comes once per photo.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ImportEngine::Event::checked), 8);

    const QStringList receipts = finished.at(0).at(1).toStringList();
    ASSERT_EQ(receipts.size(), 2);
    EXPECT_TRUE(receipts[0].startsWith(dir.file("main/Job/Quillmoor Import ")));
    EXPECT_TRUE(readAll(receipts[0]).contains("EOS R5"));
    EXPECT_TRUE(QFileInfo::exists(dir.file("backup/Job/.quillmoor-imports.jsonl")));
    EXPECT_EQ(readAll(dir.file("history/import-history.jsonl")).count('\n'), 1);
    EXPECT_EQ(*awake.taken, 1);
    EXPECT_EQ(*awake.held, 0);  // released by the time the end is reported
    // The first pair says the hold was reported before an event had been seen, the second that it
    // was given up after the last one.
    EXPECT_EQ(awakeReports, (std::vector<std::pair<bool, int>>{{true, 0}, {false, int(events.count())}}));
}

TEST_F(Run, AComputerNothingKeepsAwakeIsNeverSaidToBeKeptAwake) {
    awake.refuses = true;
    const auto p = scan("Job", {dir.file("main")});
    QSignalSpy reports(&run, &ImportRun::keepingAwakeChanged);
    ASSERT_TRUE(run.start(p.plan, std::nullopt, options()).isEmpty());
    EXPECT_EQ(waitForEnd().copied.size(), 4u);
    EXPECT_EQ(*awake.taken, 1);
    EXPECT_EQ(reports.count(), 0);
    EXPECT_FALSE(run.keepingAwake());
}

TEST_F(Run, StopFinishesTheFileInHandAndLeavesNoPartialCopy) {
    const auto p = scan("Job", {dir.file("main")});
    // The 0.2 leaves time for stop() to arrive while the first photo is in hand; the single copy
    // expected below depends on it.
    ASSERT_TRUE(run.start(p.plan, std::nullopt, options(0.2)).isEmpty());
    QSignalSpy events(&run, &ImportRun::progressed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.count() > 0; }, 5000));
    EXPECT_GE(*awake.held, 1);
    run.stop();
    EXPECT_TRUE(run.stopRequested());
    const auto result = waitForEnd();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.copied.size(), 1u);
    // Only whole, checked copies carry a real name; no temporary copy is left.
    const QStringList left = entries(dir.file("main/Job"));
    for (const QString& name : left) {
        if (name.startsWith("Quillmoor Import") || name == ".quillmoor-imports.jsonl") continue;
        EXPECT_FALSE(name.endsWith(".quillmoor-partial")) << name.toStdString();
        EXPECT_EQ(readAll(dir.file("main/Job/" + name)), readAll(dir.file("card/DCIM/100TEST/" + name)));
    }
    EXPECT_EQ(*awake.held, 0);
    EXPECT_FALSE(run.stopRequested());
}

TEST_F(Run, AnUnsafePlanNeverStarts) {
    dir.mkdir("card-copy");
    const auto p = scan("Job", {dir.file("card/DCIM"), dir.file("card-copy")});
    QSignalSpy events(&run, &ImportRun::progressed);
    const QStringList refused = run.start(p.plan, std::nullopt, options());
    // card-copy begins with the same letters as the source folder card but lies beside it. One
    // refusal instead of two shows that whole path parts count, not leading text.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("The main copy can’t go inside the folder you’re importing from"));
    QTest::qWait(200);
    EXPECT_EQ(events.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(run.running());
    EXPECT_EQ(*awake.taken, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file("card/DCIM/Job")));
    // One refused folder holds back the whole plan, so the acceptable one gets no Job folder
    // either.
    EXPECT_FALSE(QFileInfo::exists(dir.file("card-copy/Job")));
}

TEST_F(Run, ReleasedWhileImportingStopsAndDropsTheResult) {
    // A plain pointer, as the test deletes it in the middle of the import. The plan can come from
    // the fixture's own run, since it isn't tied to the object that made it.
    auto* doomed = new ImportRun;
    bool delivered = false;
    QObject::connect(doomed, &ImportRun::finished, &run, [&] { delivered = true; });
    const auto p = scan("Job", {dir.file("main")});
    ASSERT_TRUE(doomed->start(p.plan, std::nullopt, options(0.2)).isEmpty());
    QTest::qWait(50);
    delete doomed;
    // The import stops after the file in hand and writes its receipt elsewhere in time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *awake.held == 0 && *awake.taken == 1; }, 10000));
    QTest::qWait(100);
    EXPECT_FALSE(delivered);
    EXPECT_LE(entries(dir.file("main/Job")).filter(".JPG").size(), 2);
}
