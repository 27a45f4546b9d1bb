/*
 * Checks the rules on where an import may write: the typed folder name, whether two paths are one
 * folder, whether a destination touches a card or the source, and a whole plan against these
 * together. The Destinations fixture builds real folders and links, and FakeVolumes makes one of
 * them pass for a card. Paths that don't exist yet are tried too, because a destination can be
 * judged before it is made. The last test checks which folders count as a card to import from.
 */
#include "import/Cards.h"
#include "import/ImportSafety.h"
#include "import/ImportSources.h"
#include "BindMount.h"
#include "FakeVolumes.h"
#include "TestFolder.h"
#include <QFile>
#include <gtest/gtest.h>

using ImportSafety::Role;

TEST(ImportSafety, FolderNamesThatStayOnePlainFolder) {
    const struct {
        QString typed;
        bool acceptable;
    } cases[] = {
        {"2026-11-21 Greta & Olav", true}, {"a b", true}, {"  Shoot\t", true}, {"Ålesund · 2026", true},
        {"", false}, {"   ", false}, {"\t", false}, {"a/b", false}, {"../x", false}, {"..", false},
        {".", false}, {".hidden", false}, {"a:b", false}, {"a\tb", false}, {"Shoot\n", false},
        {QString("x") + QChar(0x7f), false}, {QString("nul") + QChar(0), false},
    };
    // Names are trimmed before they are judged. The blanks and the tab around Shoot go, so it
    // passes, while a tab between a and b or a line feed at the end stays and is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(ImportSafety::folderNameAcceptable(ImportSafety::trimmedName(c.typed)), c.acceptable);
    }
    EXPECT_EQ(ImportSafety::trimmedName(" \t a b \t "), "a b");
    EXPECT_EQ(ImportSafety::trimmedName("a\n"), "a\n");  // line ends are not trimmed
}

TEST(ImportSafety, SameFolderAfterResolvingLinks) {
    TestFolder dir;
    dir.mkdir("photos");
    dir.mkdir("other");
    QFile::link(dir.file("photos"), dir.file("link"));
    EXPECT_TRUE(ImportSafety::sameFolder(dir.file("photos"), dir.file("photos/")));
    EXPECT_TRUE(ImportSafety::sameFolder(dir.file("photos"), dir.file("other/../photos")));
    EXPECT_TRUE(ImportSafety::sameFolder(dir.file("photos"), dir.file("link")));
    // Neither 2026 exists, so the link has to be resolved in the part that does, with the rest
    // still compared: both come to photos/2026.
    EXPECT_TRUE(ImportSafety::sameFolder(dir.file("photos/2026"), dir.file("link/2026")));  // not made yet
    EXPECT_FALSE(ImportSafety::sameFolder(dir.file("photos"), dir.file("other")));
    EXPECT_FALSE(ImportSafety::sameFolder(dir.file("photos/a"), dir.file("photos/b")));
}

namespace {
struct Destinations : ::testing::Test {
    TestFolder dir;
    FakeVolumes fake;
    ImportSource source;
    void SetUp() override {
        // What Cards holds may outlast a test, so it is cleared here and in TearDown, or one
        // test's card could show up in the next.
        Cards::forgetAll();
        dir.mkdir("card/DCIM/100EOS");
        dir.mkdir("pictures/incoming/DCIM");
        dir.mkdir("pictures/Shoot/DCIM");
        fake.add(dir.file("card"), "EOS_DIGITAL", QString("CARD-1"));
        QFile::link(dir.file("pictures/incoming"), dir.file("into-source"));
        source = {dir.file("pictures/incoming"), "incoming", false, std::nullopt};
    }
    void TearDown() override { Cards::forgetAll(); }
};
}  // namespace

TEST_F(Destinations, CardsAndFoldersAroundTheSourceAreRefused) {
    const QString onCard = "The main copy can’t go on a card. Choose a folder on your computer or another drive.";
    const QString inSource = "The backup copy can’t go inside the folder you’re importing from. Choose a folder somewhere else.";
    const QString holdsSource = "The folder you’re importing from is inside the main copy’s folder. Choose another place for the main copy.";
    const QString leadsIn = "The folder “Shoot” in the main copy’s folder leads into the folder you’re importing from. "
                            "Choose another name, or another place for the main copy.";
    const QString leadsOnCard = "The folder “Card” in the main copy’s folder leads onto a card. "
                                "Choose another name, or another place for the main copy.";
    // The import folder itself leads elsewhere: by a link, or by a bind mount.
    dir.mkdir("linked");
    // The base folder raises no problem by itself; it shows once the import folder's name is
    // joined to it. Shoot leads into the source and Card onto the card, while Other doesn't exist
    // and is accepted.
    QFile::link(dir.file("pictures/incoming/DCIM"), dir.file("linked/Shoot"));
    QFile::link(dir.file("card/DCIM/100EOS"), dir.file("linked/Card"));
    // Resolving links doesn't reveal a bind mount, since its path holds no link to follow.
    // Mounting may be refused where the test runs, so made() is asked before these rows are added.
    const BindMount intoSource(dir.file("pictures/incoming/DCIM"), dir.file("bound/Shoot"));
    const BindMount aroundSource(dir.file("pictures"), dir.file("around/Shoot"));
    struct Case {
        Role role;
        QString base, folder;
        std::optional<QString> problem;
    };
    // The wording depends on which way round the folders lie. A base inside the source gives
    // inSource. A base outside it gives holdsSource when the import folder is the source, as with
    // pictures and incoming, or its parent, as with the test folder and pictures.
    std::vector<Case> cases = {
        {Role::main, dir.file("pictures"), "2026-03-14", std::nullopt},  // beside the source
        {Role::main, dir.file("elsewhere/not/made/yet"), "Shoot", std::nullopt},
        {Role::main, dir.file("card"), "Shoot", onCard},
        {Role::main, dir.file("card/DCIM/new-folder"), "Shoot", onCard},
        {Role::backup, dir.file("pictures/incoming"), "Shoot", inSource},
        {Role::backup, dir.file("pictures/incoming/DCIM/deeper"), "Shoot", inSource},
        {Role::backup, dir.file("into-source/x"), "Shoot", inSource},  // through a link
        {Role::main, dir.file("pictures"), "incoming", holdsSource},
        {Role::main, dir.path(), "pictures", holdsSource},
        {Role::main, dir.file("linked"), "Shoot", leadsIn},
        {Role::main, dir.file("linked"), "Card", leadsOnCard},
        {Role::main, dir.file("linked"), "Other", std::nullopt},
    };
    if (intoSource.made() && aroundSource.made()) {
        cases.push_back({Role::main, dir.file("bound"), "Shoot", leadsIn});
        // Here the base is already the mounted folder, so it counts as a base inside the source
        // and not as an import folder leading there.
        cases.push_back({Role::backup, dir.file("bound/Shoot"), "x", inSource});
        cases.push_back({Role::main, dir.file("around"), "Shoot", holdsSource});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE((c.base + " / " + c.folder).toStdString());
        EXPECT_EQ(ImportSafety::destinationProblem(c.role, c.base, source, c.folder), c.problem);
    }
    // Without a source only the card is asked about.
    EXPECT_FALSE(ImportSafety::destinationProblem(Role::main, source.root, std::nullopt, "Shoot"));
    EXPECT_EQ(ImportSafety::destinationProblem(Role::main, dir.file("linked"), std::nullopt, "Card"), leadsOnCard);
    // Asked after the loop because GTEST_SKIP returns at once; the other rows have run by then,
    // and a failure among them still counts.
    if (!intoSource.made() || !aroundSource.made())
        GTEST_SKIP() << "the bind-mount rows need a bind mount (" << intoSource.problem.toStdString()
                     << aroundSource.problem.toStdString() << "); the other rows passed";
}

TEST_F(Destinations, APlanIsRefusedForEveryRuleItBreaks) {
    ImportPlan plan;
    plan.source = source;
    plan.folderName = "../up";
    // The two bases differ by a trailing slash, so they are one folder. That makes four problems:
    // one for the name, one for each target on the card and one for the shared folder.
    for (const QString& base : {dir.file("card/DCIM"), dir.file("card/DCIM/")}) {
        ImportTarget t;
        t.base = base;
        t.folder = base + "/" + plan.folderName;
        plan.targets.push_back(t);
    }
    const QStringList problems = ImportSafety::problems(plan);
    ASSERT_EQ(problems.size(), 4) << problems.join("\n").toStdString();
    EXPECT_EQ(problems[0], ImportSafety::folderNameProblem);
    EXPECT_TRUE(problems[1].startsWith("The main copy can’t go on a card"));
    EXPECT_TRUE(problems[2].startsWith("The backup copy can’t go on a card"));
    EXPECT_EQ(problems[3], ImportSafety::sameFolderProblem);

    plan.folderName = "Shoot";
    // The target's distance from the first gives out-0 and out-1. folder keeps its earlier value,
    // so the empty result rests on base and folderName.
    for (ImportTarget& t : plan.targets) t.base = dir.file("out-") + QString::number(&t - &plan.targets[0]);
    EXPECT_TRUE(ImportSafety::problems(plan).isEmpty());
}

TEST_F(Destinations, OnlyACardsRootMakesACardSource) {
    const ImportSource card = ImportSources::forFolder(dir.file("card"));
    EXPECT_TRUE(card.isCard);
    EXPECT_EQ(card.name, "EOS_DIGITAL");
    EXPECT_EQ(card.volumeID, QString("CARD-1"));
    // A folder inside the card, or a folder with DCIM on an ordinary disk, is a folder.
    for (const QString& folder : {dir.file("card/DCIM"), dir.file("pictures/Shoot")}) {
        const ImportSource s = ImportSources::forFolder(folder);
        EXPECT_FALSE(s.isCard) << folder.toStdString();
        EXPECT_FALSE(s.volumeID);
        EXPECT_EQ(s.root, folder);
        // A card is named after its volume, a folder after the last part of its path, so card/DCIM
        // gives DCIM.
        EXPECT_EQ(s.name, QFileInfo(folder).fileName());
    }
}
