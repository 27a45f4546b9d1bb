// The import window on a card holding IMG_0001.JPG and IMG_0001.jpg, names no folder can
// hold side by side, with IMG_0001.CR3, which goes with them: before the import, after it,
// and when the card is planned again, every file of the card is shown and counted, and the
// three are never said to be imported.
#include "ImportWindowFixture.h"
#include "importwindow/CardGrid.h"
#include "importwindow/DoneScreen.h"
#include <QFile>

namespace {
// The names in each section of the grid, by title.
std::vector<std::pair<QString, QStringList>> sectionsShown(ImportWindowController& c, CardGrid* grid) {
    std::vector<std::pair<QString, QStringList>> out;
    int item = 0;
    for (const auto& section : grid->sections()) {
        QStringList names;
        for (std::size_t k = 0; k < section.items.size(); ++k, ++item)
            names << c.state().plan()->files[std::size_t(grid->fileAt(item))].name();
        out.push_back({section.title, names});
    }
    return out;
}
}  // namespace

TEST_F(ImportWindowTest, FilesNoFolderCanTakeAreShownAndNeverCalledImported) {
    cardFile("DCIM/100TEST/IMG_0001.jpg", 1000, 7);
    cardFile("DCIM/100TEST/IMG_0001.CR3", 2000, 8);
    Prefs::shared().setImportEject(true);
    const QStringList leftOut{"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.jpg"};
    const QString caseRow = "3 files can’t be copied: names on the card differ only in letter case (IMG_0001.JPG, "
                            "IMG_0001.jpg). Rename one on the card, then import again.";
    auto checkReady = [&](ImportWindowController& c, const QString& otherTitle, const QString& button,
                          const QString& footer) {
        ReadyScreen* screen = ready(c);
        ASSERT_TRUE(planned(c));
        bool counted = false;
        for (const QString& shown : texts(screen)) counted = counted || shown.startsWith("5 photos and clips · ");
        EXPECT_TRUE(counted);
        auto sections = sectionsShown(c, screen->grid());
        ASSERT_EQ(sections.size(), 2u);
        EXPECT_EQ(sections[0].first, "Can’t be copied");
        sections[0].second.sort();  // the card lists them in no set order
        EXPECT_EQ(sections[0].second, leftOut);
        EXPECT_EQ(sections[1].first, otherTitle);
        EXPECT_EQ(sections[0].second.size() + sections[1].second.size(), 5);  // the header's count
        EXPECT_EQ(screen->grid()->sections()[0].detail, "3 · names differ only in letter case · rename one on the card");
        bool rowShown = false;
        for (const auto& row : c.state().checks().rows) rowShown = rowShown || row.text == caseRow;
        EXPECT_TRUE(rowShown);
        EXPECT_EQ(screen->importButton()->label(), button);
        EXPECT_EQ(screen->footerText(), footer);
        for (const QString& shown : texts(screen)) {
            EXPECT_FALSE(shown.startsWith("Everything")) << shown.toStdString();
            EXPECT_NE(shown, "Nothing new to import");
        }
    };

    ImportWindowController c(card, std::nullopt);
    c.showWindow();
    int opened = 0;
    c.onOpenFolder = [&](const QString&) { ++opened; };
    checkReady(c, "New", "Import 2 photos",
               "2 new will be copied to the drive and checked. 3 can’t be copied and stay only on the card.");

    c.startImport();
    ASSERT_TRUE(reaches(c, Phase::done));
    EXPECT_FALSE(c.state().allSafe());
    auto* done = c.window()->findChild<DoneScreen*>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->headline(), "3 photos couldn’t be copied.");
    EXPECT_EQ(done->body(), "2 are safe and checked. 3 couldn’t be copied because names on the card differ only in "
                            "letter case (IMG_0001.JPG, IMG_0001.jpg); rename one on the card, then import again.");
    // Another try can't help: the way on is the photos that were copied.
    EXPECT_FALSE(click(c, "Try Again"));
    bool openIsPrimary = false;
    for (FlatButton* b : done->findChildren<FlatButton*>())
        openIsPrimary = openIsPrimary || (b->label() == "Open in Quillmoor" && b->style() == FlatButton::Style::primary);
    EXPECT_TRUE(openIsPrimary);
    EXPECT_EQ(opened, 0);  // nor is anything opened or ejected by itself
    EXPECT_TRUE(fake.ejected().empty());
    ASSERT_EQ(c.state().receipts().size(), 1);
    QFile receipt(c.state().receipts()[0]);
    ASSERT_TRUE(receipt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(receipt.readAll());

    EXPECT_TRUE(text.contains("NOT EVERYTHING WAS COPIED. " + caseRow + "\n"));
    EXPECT_FALSE(text.contains("another try"));

    // Planned again, as when the window opens on the card once more: still shown, still
    // not imported.
    ImportWindowController again(card, std::nullopt);
    again.showWindow();
    checkReady(again, "Imported earlier", "Nothing can be imported",
               "2 were imported earlier today and are skipped. 3 can’t be copied and stay only on the card.");
}
