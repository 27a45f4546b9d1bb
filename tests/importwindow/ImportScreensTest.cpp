// The import window's screens as the photographer sees them: the card in sections with
// its filter, the checks and the footer, the ledger while an import runs and the receipt
// once it is done.
#include "ImportWindowFixture.h"
#include "controls/SegmentedControl.h"
#include "importwindow/CardGrid.h"
#include "importwindow/DoneScreen.h"
#include "importwindow/DrivePaths.h"
#include "importwindow/ImportingScreen.h"
#include "importwindow/LedgerTable.h"
#include "importwindow/ProgressLine.h"
#include <QLabel>
#include <QPainter>

namespace {
// isVisible also depends on the widgets around the label, so this finds nothing until the window
// has been shown, and it skips labels on a hidden page. The text must match in full.
bool shown(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text && l->isVisible()) return true;
    return false;
}

// Calling data() without a role asks for the display text, which is what the table would draw in
// that cell.
QString cell(LedgerModel* model, int row, int column) { return model->index(row, column).data().toString(); }
}  // namespace

TEST_F(ImportWindowTest, TheReadyScreenShowsTheCardInSectionsWithItsChecks) {
    ImportWindowController c(card, std::nullopt);
    c.showWindow();
    ReadyScreen* screen = ready(c);
    EXPECT_TRUE(c.state().scanning() && shown(screen, "Reading the card…"));  // its result comes through the event loop
    ASSERT_TRUE(planned(c));
    EXPECT_FALSE(shown(screen, "Reading the card…"));
    CardGrid* grid = screen->grid();
    ASSERT_EQ(grid->sections().size(), 1u);
    EXPECT_EQ(grid->sections()[0].title, "New");
    EXPECT_EQ(grid->numberOfItems(), 3);
    EXPECT_FALSE(grid->headerRect(0).isEmpty());
    EXPECT_GT(grid->itemRect(0).top(), grid->headerRect(0).bottom());
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->visibleItems().size() == 3; }, 5000));
    // The grid's position 2 is file 2 of the plan, as the single section holds the three files in
    // plan order.
    EXPECT_EQ(grid->fileAt(2), 2);

    // Nothing was imported before: that filter empties the grid, headers and all.
    screen->filter()->setSelectedSegment(2);
    // The signal is sent by hand in place of a click, after the segment is set, so that the screen
    // reacts as it would to the user.
    Q_EMIT screen->filter()->activated(2);
    EXPECT_TRUE(grid->sections().empty());
    EXPECT_EQ(grid->numberOfItems(), 0);
    screen->filter()->setSelectedSegment(0);
    Q_EMIT screen->filter()->activated(0);
    EXPECT_EQ(grid->numberOfItems(), 3);

    EXPECT_EQ(screen->importButton()->label(), "Import 3 photos");
    EXPECT_EQ(screen->footerText(), "3 new will be copied to the drive and checked.");
    // From here on this list hides the helper function of the same name, so the remaining checks
    // in the test have to go through the list.
    const QStringList shown = texts(screen);
    EXPECT_TRUE(shown.contains("Every photo is checked against the card after copying"));
    EXPECT_TRUE(shown.contains("A folder with this name is made where the photos go."));
}

TEST_F(ImportWindowTest, WithoutACardTheGridIsEmptyAndSaysWhy) {
    // Neither a source nor a preview is given, so the window has nothing to scan and the button
    // carries no count.
    ImportWindowController c(std::nullopt, std::nullopt);
    c.showWindow();
    ReadyScreen* screen = ready(c);
    EXPECT_EQ(screen->grid()->numberOfItems(), 0);
    EXPECT_EQ(screen->footerText(), "");
    EXPECT_EQ(screen->importButton()->label(), "Import");
    EXPECT_FALSE(screen->importButton()->isEnabled());
    EXPECT_TRUE(shown(screen, "Put a card in and its photos show up here"));
    EXPECT_FALSE(shown(screen, "Reading the card…"));
    EXPECT_TRUE(texts(screen).contains("No card found"));
}

TEST_F(ImportWindowTest, TheLedgerAndTheReceiptFollowTheImport) {
    // The slowdown of 0.4 keeps the importing phase going long enough to be looked at. The preview
    // starts the import without a call to startImport, so the backup and the history folder have
    // to be set before the controller is made.
    auto p = preview(dir.file("main"), 0.4);
    p.backup = dir.file("backup");
    p.historyFolder = dir.file("history");
    ImportWindowController c(card, p);
    c.showWindow();
    ASSERT_TRUE(reaches(c, Phase::importing));
    auto* importing = c.window()->findChild<ImportingScreen*>();
    ASSERT_TRUE(importing);
    LedgerModel* model = importing->ledger()->ledger();
    ASSERT_EQ(model->rowCount(), 3);
    // Two fixed columns, one for each of the two targets and one for the match make five. Drive
    // columns therefore begin at 2, and names[1] heads column 3.
    ASSERT_EQ(model->columnCount(), 5);
    const QStringList names = DrivePaths::driveNames(*c.state().importedPlan());
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole), "Photo");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole), "Size");
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::DisplayRole), names[1]);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal, Qt::DisplayRole), "Matches the card");
    EXPECT_TRUE(importing->subText().endsWith("a photo is safe once it has all three ticks"));

    // The first file copied and checked on both drives while the last has not started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.state().ledger().count(0) && c.state().ledger().at(0).done; }, 20000));
    // The wait can return after the import has already moved on, so the cells are read only while
    // it is still running. In the same way, the last row is expected to be blank and dimmed only
    // if its file has no ledger entry yet.
    if (c.phase() == Phase::importing) {
        EXPECT_EQ(cell(model, 0, 0), "IMG_0001.JPG");
        for (int column : {2, 3, 4}) EXPECT_EQ(cell(model, 0, column), "Done");
        if (!c.state().ledger().count(2)) {
            EXPECT_EQ(cell(model, 2, 2), "—");
            EXPECT_EQ(cell(model, 2, 4), "—");
            EXPECT_TRUE(model->index(2, 0).data(LedgerModel::dimmedRole).toBool());
        }
    }

    ASSERT_TRUE(reaches(c, Phase::done));
    auto* done = c.window()->findChild<DoneScreen*>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->headline(), "All 3 photos are safe.");
    // Both folders are in the test's folder: one drive, not two.
    EXPECT_TRUE(done->body().startsWith("Copied to both folders on one drive and checked against the card."));
    const QStringList shown = texts(done);
    EXPECT_TRUE(shown.contains("Import receipt"));
    EXPECT_TRUE(shown.contains("This receipt is saved in both folders"));
    // With both copies on one drive, the receipt gives that drive's name once and adds that it
    // stands for both folders.
    EXPECT_TRUE(shown.contains(names[0] + " (both folders)"));
}

// A backup in another folder of the main copy's drive is not a second drive.
TEST_F(ImportWindowTest, TheReadyScreenSaysWhenBothCopiesAreOnOneDrive) {
    // Registering the folder as a volume of its own makes paths below it count as a second drive,
    // although it lies in the same test folder. The plain backup folder in the first case has no
    // such entry and so shares the main copy's drive.
    dir.mkdir("ssd");
    fake.add(dir.file("ssd"), "Backup SSD");
    const struct {
        QString backup, hint, room, footer;
    } cases[] = {
        {dir.file("backup"), "A folder with this name is made in both places on one drive.",
         "There’s room on the drive for both copies", "3 new will be copied to both folders on one drive and checked."},
        {dir.file("ssd/Photos"), "A folder with this name is made on both drives.", "There’s room on both drives",
         "3 new will be copied to both drives and checked."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backup.toStdString());
        // The last argument keeps the preview from starting, so the window stays on the ready
        // screen whose texts are compared.
        auto p = preview(dir.file("main"), 0, false);
        p.backup = c.backup;
        ImportWindowController window(card, p);
        ASSERT_TRUE(planned(window));
        // This window is never shown, so a check that relies on isVisible would find none of these
        // labels.
        const QStringList shown = texts(ready(window));
        EXPECT_TRUE(shown.contains(c.hint));
        EXPECT_TRUE(shown.contains(c.room));
        EXPECT_EQ(ready(window)->footerText(), c.footer);
    }
}

TEST_F(ImportWindowTest, TheImportingScreenSaysTheComputerStaysAwakeOnlyWhileItIsHeld) {
    const struct {
        bool holds;
        QString line;
    } table[] = {
        {true, "Your computer stays awake until it’s finished."},
        {false, "Your computer may sleep before it’s finished."},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.holds);
        // Each row copies into its own folder, so the second import does not meet the files the
        // first one left behind.
        auto p = preview(dir.file(row.holds ? "held" : "refused"), 0.3);
        p.historyFolder = dir.file("history");
        ImportWindowController c(card, p);
        // The returned pointer stands for the hold on the computer: a non-null one means it was
        // granted, null that it was refused, and the int inside is only a token. The hook is set
        // before showWindow so that it is in place when the import begins.
        c.keepAwake = [holds = row.holds](const QString&) -> std::shared_ptr<void> {
            return holds ? std::make_shared<int>(0) : nullptr;
        };
        c.showWindow();
        ASSERT_TRUE(reaches(c, Phase::importing));
        auto* importing = c.window()->findChild<ImportingScreen*>();
        ASSERT_TRUE(importing);
        // The answer comes before the first photo is begun.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.state().ledger().count(0) > 0; }, 10000));
        EXPECT_EQ(importing->awakeText(), row.line);
        EXPECT_TRUE(shown(importing, row.line));
        EXPECT_EQ(c.state().keepingAwake(), row.holds);
        ASSERT_TRUE(reaches(c, Phase::done));
        // Once the import is done the state reports no hold in either row, so a granted one does
        // not outlast the import.
        EXPECT_FALSE(c.state().keepingAwake());
    }
}

TEST(ProgressLine, ASmallFractionIsARoundDotAndTooMuchIsFull) {
    const QColor track(40, 40, 40), fill(230, 230, 230);
    // Paints the line over the full 100 by 8 image, so a fraction of 0.5 ends at x = 50 and the
    // rounded ends have a radius of 4.
    auto draw = [&](double fraction) {
        QImage image(100, 8, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        ProgressLine::paint(p, QRectF(0, 0, 100, 8), fraction, fill, track);
        return image;
    };
    // Samples the middle row, where the rounded ends reach furthest out, and compares the exact
    // colour.
    auto filled = [&](const QImage& image, int x) { return image.pixelColor(x, 4) == fill; };
    const QImage none = draw(0), dot = draw(0.001), half = draw(0.5), over = draw(1.5);
    // Zero draws no dot at all: the spot where the smallest fraction shows its dot still has the
    // track's colour.
    EXPECT_EQ(none.pixelColor(4, 4), track);
    EXPECT_TRUE(filled(dot, 4));  // the dot is as wide as the line is high
    // A fraction of 0.001 would be 0.1 pixels wide, but the dot is widened to 8, so x = 4 is
    // filled and x = 12 is not.
    EXPECT_FALSE(filled(dot, 12));
    EXPECT_TRUE(filled(half, 45));
    EXPECT_FALSE(filled(half, 55));
    // 1.5 is drawn as 1, and x = 95 lies just before the rounded end begins.
    EXPECT_TRUE(filled(over, 95));
}
