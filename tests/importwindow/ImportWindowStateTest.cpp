// What the import window shows, without a window: each setter announces a real change
// once and a value set again not at all, an import's events become its ledger, counts and
// title, and the values worked out from the rest.
#include "importwindow/ImportWindowState.h"
#include <functional>
#include <gtest/gtest.h>

namespace {
using E = ImportEngine::Event;
using Phase = ImportWindowState::Phase;

// Records the state's announcements in order; a file's change is written "file N".
struct Announcements {
    // The order matters: the tests compare whole lists, so a signal too many, too few or out of
    // turn fails.
    QStringList heard;
    explicit Announcements(ImportWindowState& s) {
        // Only signals without arguments fit this table; fileChanged carries a file index and is
        // connected on its own below.
        const std::pair<void (ImportWindowState::*)(), const char*> plain[] = {
            {&ImportWindowState::phaseChanged, "phase"},
            {&ImportWindowState::sourceChanged, "source"},
            {&ImportWindowState::destinationsChanged, "destinations"},
            {&ImportWindowState::folderTextChanged, "folder"},
            {&ImportWindowState::optionsChanged, "options"},
            {&ImportWindowState::contentsChanged, "contents"},
            {&ImportWindowState::checksChanged, "checks"},
            {&ImportWindowState::importBegun, "begun"},
            {&ImportWindowState::currentFileChanged, "current"},
            {&ImportWindowState::countsChanged, "counts"},
            {&ImportWindowState::bytesChanged, "bytes"},
            {&ImportWindowState::stoppingChanged, "stopping"},
            {&ImportWindowState::keepingAwakeChanged, "awake"},
            {&ImportWindowState::resultChanged, "result"},
            {&ImportWindowState::ejectChanged, "eject"},
        };
        // Each lambda keeps its own copy of the name but points back to this object, so an
        // Announcements must stay where it was built for as long as the state can emit.
        for (const auto& [signal, name] : plain)
            QObject::connect(&s, signal, [this, name = QString::fromLatin1(name)] { heard << name; });
        QObject::connect(&s, &ImportWindowState::fileChanged, [this](int file) { heard << QString("file %1").arg(file); });
    }
    // Empties the list as it returns it, so each check sees only what was announced since the one
    // before.
    QStringList take() { return std::exchange(heard, {}); }
};

ImportSource card(const QString& root) { return {root, "EOS_DIGITAL", true, QString("C-1")}; }

// Three files of 100, 200 and 300 bytes; the main drive gets 0 and 2 and has 1 already.
ImportPlan plan() {
    ImportPlan p;
    p.source = card("/media/card");
    p.folderName = "Shoot";
    // Sizes grow with the index, so a sum shows which files were counted: 0 and 2 give 100 + 300 =
    // 400.
    for (int i = 0; i < 3; ++i) p.files.push_back({QString("/media/card/%1.JPG").arg(i), QString("%1.JPG").arg(i), 100 * (i + 1), 1, {}});
    ImportTarget main;
    main.base = "/photos";
    main.folder = "/photos/Shoot";
    // Each entry pairs an index into files with the name to write; present holds the indices this
    // drive needs no copy of.
    main.names = {{0, "0.JPG"}, {2, "2.JPG"}};
    main.present = {1};
    p.targets = {main};
    return p;
}
}  // namespace

TEST(ImportWindowState, EverySetterAnnouncesARealChangeOnce) {
    ReadyChecks::Outcome blocked;
    blocked.rows = {{"Choose where the photos go", ReadyChecks::problem}};
    blocked.blocked = true;
    blocked.buttonLabel = "Import";
    // Each row gives a setter call and what it must announce on a fresh state. The "no backup" row
    // expects silence even the first time, since a new state has no backup to remove.
    const struct {
        const char* what;
        std::function<void(ImportWindowState&)> set;
        QStringList heard;
    } table[] = {
        {"phase", [](auto& s) { s.setPhase(Phase::importing); }, {"phase"}},
        {"source", [](auto& s) { s.setSource(card("/media/card")); }, {"source"}},
        {"main", [](auto& s) { s.setMain(QString("/photos")); }, {"destinations"}},
        {"backup", [](auto& s) { s.setBackup(QString("/backup")); }, {"destinations"}},
        {"no backup", [](auto& s) { s.setBackup(std::nullopt); }, {}},
        {"folder", [](auto& s) { s.setFolderText(" Shoot "); }, {"folder"}},
        {"options", [](auto& s) { s.setOptions(true, false); }, {"options"}},
        {"checks", [&blocked](auto& s) { s.setChecks(blocked); }, {"checks"}},
        {"stopping", [](auto& s) { s.setStopping(true); }, {"stopping"}},
        {"awake", [](auto& s) { s.setKeepingAwake(true); }, {"awake"}},
        {"ejecting", [](auto& s) { s.setEject(true, std::nullopt); }, {"eject"}},
        {"eject note", [](auto& s) { s.setEject(false, QString("Ejected")); }, {"eject"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // A new state for every row keeps one setter's change from hiding or causing the
        // announcement of another.
        ImportWindowState s;
        Announcements said(s);
        row.set(s);
        EXPECT_EQ(said.take(), row.heard);
        row.set(s);  // the same value again
        EXPECT_EQ(said.take(), QStringList());
    }
}

TEST(ImportWindowState, TheSourceIsReadAgainWhenSetAgain) {
    ImportWindowState s;
    Announcements said(s);
    // Without a source the call must leave no trace, neither a scanning flag nor a signal.
    s.startScan();  // nothing to read without a source
    EXPECT_FALSE(s.scanning());
    EXPECT_EQ(said.take(), QStringList());

    s.setSource(card("/media/card"));
    s.startScan();
    EXPECT_TRUE(s.reading());
    s.startScan();
    // Two calls to startScan but one "contents": the second finds the scan already running and
    // changes nothing.
    EXPECT_EQ(said.take(), (QStringList{"source", "contents"}));

    // Carries the files read, the camera's name, the plan made from them and the space problems,
    // which all arrive together.
    ImportRun::Planned planned{{plan().files, {}}, QString("EOS R5"), plan(), {"BACKUP is full"}};
    s.setPlanned(planned);
    EXPECT_FALSE(s.reading());
    EXPECT_EQ(s.plan()->folderName, "Shoot");
    s.setPlanned(planned);  // a plan that arrives is always news
    EXPECT_EQ(said.take(), (QStringList{"contents", "contents"}));

    // Takes away the plan and the space problems made with it. The second call below finds no plan
    // and stays silent, hence a single "contents".
    s.dropPlan();
    EXPECT_FALSE(s.plan());
    EXPECT_TRUE(s.spaceProblems().isEmpty());
    EXPECT_TRUE(s.scan());  // the scan stays to be planned again
    s.dropPlan();
    EXPECT_EQ(said.take(), QStringList{"contents"});

    // The same card put in again: what was read of it goes, the card stays.
    s.setSource(card("/media/card"));
    // An equal source announces "contents" and not "source", because only what was read from the
    // card has changed.
    EXPECT_FALSE(s.scan() || s.camera());
    EXPECT_EQ(said.take(), QStringList{"contents"});
    // The contents were already dropped above, so only the source itself is announced.
    s.setSource(std::nullopt);
    EXPECT_EQ(said.take(), QStringList{"source"});
}

TEST(ImportWindowState, AnImportsEventsBecomeItsLedgerCountsAndTitle) {
    ImportWindowState s;
    Announcements said(s);
    EXPECT_EQ(s.title(), "Import");
    // Announces only "begun"; moving to the importing phase is a separate call, which the caller
    // makes afterwards.
    s.beginImport(plan(), QDateTime::currentDateTime());
    s.setPhase(Phase::importing);
    EXPECT_EQ(said.take(), (QStringList{"begun", "phase"}));
    EXPECT_EQ(s.rows(), (std::vector<int>{0, 2}));
    // Rows are numbered among the files to copy, so file 2 sits in row 1 behind file 0.
    EXPECT_EQ(s.rowOf(2), 1);
    EXPECT_EQ(s.rowOf(1), -1);  // the drive has it already: no row
    // File 1 is on the drive already, so its 200 bytes are left out: 100 + 300.
    EXPECT_EQ(s.bytesTotal(), 400);
    EXPECT_EQ(s.title(), "Import · 0 of 2");

    // The rows run in order on one state, so each builds on those before it. A repeated value is
    // silent, and so is an event for file 1, which has no row in this import.
    const struct {
        E event;
        QStringList heard;
    } events[] = {
        {E::of(E::started, 0), {"file 0", "current"}},
        {E::writingOf(0, 0.5), {"file 0"}},
        {E::writingOf(0, 0.5), {}},
        {E::bytesOf(50, 400), {"bytes"}},
        {E::bytesOf(50, 400), {}},
        {E::checkedOf(0, 0), {"file 0", "counts"}},  // checked
        {E::placedOf(0, 0), {"file 0"}},
        {E::of(E::done, 0), {"file 0", "counts"}},  // copied
        {E::writingOf(1, 0.5), {}},                 // never started
        {E::of(E::started, 2), {"file 2", "current"}},
        {E::failedOf(2, "Couldn't read 2.JPG", ImportFailure::read), {"file 2", "counts"}},
    };
    for (const auto& row : events) {
        SCOPED_TRACE(row.heard.join(", ").toStdString());
        s.record(row.event);
        EXPECT_EQ(said.take(), row.heard);
    }
    // One file checked, one copied and one failed: files 0, 0 and 2.
    EXPECT_EQ(s.counts(), (ImportProgress::Counts{1, 1, 1}));
    EXPECT_EQ(s.currentFile(), 2);
    // 50 of 400 bytes, from the last bytes event; the failure of file 2 does not move it.
    EXPECT_DOUBLE_EQ(s.fraction(), 0.125);
    // The failed file is not counted as finished, or this would read 2 of 2.
    EXPECT_EQ(s.title(), "Import · 1 of 2");

    // The end: not all safe with a failure; a new import forgets all of this one.
    ImportEngine::Result result;
    result.copied = {0};
    result.failed = {{2, "Couldn't read 2.JPG"}};
    s.setResult(result, {"/photos/Shoot/receipt.txt"});
    s.setPhase(Phase::done);
    EXPECT_FALSE(s.allSafe());
    EXPECT_EQ(s.title(), "Import finished");
    EXPECT_EQ(said.take(), (QStringList{"result", "phase"}));
    // Both files of the plan copied and none failed: now the same finished import counts as all
    // safe.
    result.copied = {0, 2};
    result.failed.clear();
    s.setResult(result, {});
    EXPECT_TRUE(s.allSafe());

    // Leftovers of the kind a finished import can leave, set so that the next beginImport has
    // something to clear.
    s.setStopping(true);
    s.setEject(false, QString("The card has been ejected, so you can take it out."));
    s.beginImport(plan(), QDateTime::currentDateTime());
    EXPECT_TRUE(s.ledger().empty());
    EXPECT_EQ(s.counts(), ImportProgress::Counts{});
    // allSafe is false again as well, since there is no result yet to vouch for the copies.
    EXPECT_FALSE(s.currentFile() || s.result() || s.stopping() || s.ejectNote() || s.allSafe());
    EXPECT_EQ(s.bytesDone(), 0);
}

TEST(ImportWindowState, DerivedValues) {
    ImportWindowState s;
    EXPECT_TRUE(s.bases().isEmpty());
    // The backup is set first on purpose: it must be held but not listed until a main folder
    // exists, and then come second.
    s.setBackup(QString("/backup"));
    EXPECT_TRUE(s.bases().isEmpty());  // no backup without a main copy
    s.setMain(QString("/photos"));
    EXPECT_EQ(s.bases(), (QStringList{"/photos", "/backup"}));
    s.setBackup(std::nullopt);
    EXPECT_EQ(s.bases(), QStringList{"/photos"});

    EXPECT_DOUBLE_EQ(s.fraction(), 1.0);  // nothing to copy is all copied
    ImportPlan nothingNew = plan();
    // With no names left there are no rows and no bytes to copy, so the fraction must come out as
    // 1 and not as a division by zero.
    nothingNew.targets[0].names.clear();
    s.beginImport(nothingNew, QDateTime::currentDateTime());
    EXPECT_TRUE(s.rows().empty());
    EXPECT_DOUBLE_EQ(s.fraction(), 1.0);
}
