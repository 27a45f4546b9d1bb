#include "import/Cards.h"
#include "import/ImportSafety.h"
#include "import/ImportSources.h"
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
    const struct {
        Role role;
        QString base, folder;
        std::optional<QString> problem;
    } cases[] = {
        {Role::main, dir.file("pictures"), "2026-03-14", std::nullopt},  // beside the source
        {Role::main, dir.file("elsewhere/not/made/yet"), "Shoot", std::nullopt},
        {Role::main, dir.file("card"), "Shoot", onCard},
        {Role::main, dir.file("card/DCIM/new-folder"), "Shoot", onCard},
        {Role::backup, dir.file("pictures/incoming"), "Shoot", inSource},
        {Role::backup, dir.file("pictures/incoming/DCIM/deeper"), "Shoot", inSource},
        {Role::backup, dir.file("into-source/x"), "Shoot", inSource},  // through a link
        {Role::main, dir.file("pictures"), "incoming", holdsSource},
        {Role::main, dir.path(), "pictures", holdsSource},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.base + " / " + c.folder).toStdString());
        EXPECT_EQ(ImportSafety::destinationProblem(c.role, c.base, source, c.folder), c.problem);
    }
    // Without a source only the card is asked about.
    EXPECT_FALSE(ImportSafety::destinationProblem(Role::main, source.root, std::nullopt, "Shoot"));
}

TEST_F(Destinations, APlanIsRefusedForEveryRuleItBreaks) {
    ImportPlan plan;
    plan.source = source;
    plan.folderName = "../up";
    for (const QString& base : {dir.file("card/DCIM"), dir.file("card/DCIM/")}) {
        ImportTarget t;
        t.base = base;
        t.folder = base + "/" + plan.folderName;
        plan.targets.push_back(t);
    }
    const QStringList problems = ImportSafety::problems(plan);
    ASSERT_EQ(problems.size(), 4) << problems.join("\n").toStdString();
    EXPECT_EQ(problems[0], ImportSafety::kFolderNameProblem);
    EXPECT_TRUE(problems[1].startsWith("The main copy can’t go on a card"));
    EXPECT_TRUE(problems[2].startsWith("The backup copy can’t go on a card"));
    EXPECT_EQ(problems[3], ImportSafety::kSameFolderProblem);

    plan.folderName = "Shoot";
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
        EXPECT_EQ(s.name, QFileInfo(folder).fileName());
    }
}
