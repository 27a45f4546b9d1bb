// The import window from a chosen card to a finished import: names, checks, keys.
#include "ImportWindowFixture.h"
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

TEST_F(ImportWindowTest, ANewWindowStartsOnPicturesWithoutABackup) {
    // SetUp has set a main folder, which would hide the default this test is about.
    SettingsStore::app().remove("importMain");
    ImportWindowController c(std::nullopt, std::nullopt);
    EXPECT_EQ(c.state().main(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_FALSE(c.state().backup());
    EXPECT_EQ(c.window()->windowTitle(), "Import");
    EXPECT_EQ(c.window()->size(), QSize(1200, 800));
    ASSERT_FALSE(c.state().checks().rows.empty());
    EXPECT_EQ(c.state().checks().rows[0].text, "Put a card in, or choose a folder of photos with Change…");
    EXPECT_TRUE(ejectBox(c)->isChecked() && openBox(c)->isChecked());  // both on when never set
}

TEST_F(ImportWindowTest, ImportsACardUnderATypedNameAndRemembersIt) {
    // Set before the controller is built. Left unset, the option would be on, and the check below
    // that nothing was ejected would fail.
    Prefs::shared().setImportEject(false);
    ImportWindowController c(card, std::nullopt);
    QStringList opened;
    c.onOpenFolder = [&](const QString& f) { opened << f; };
    ASSERT_TRUE(planned(c));
    // The three files were changed within seconds of each other, and the suggested name is the
    // local date of the last, 1795000003.
    EXPECT_EQ(field(c)->text(), QDateTime::fromSecsSinceEpoch(1795000003).toString("yyyy-MM-dd"));
    EXPECT_EQ(c.state().plan()->newIndices().size(), 3u);
    EXPECT_TRUE(ready(c)->importButton()->isEnabled());
    EXPECT_EQ(ready(c)->importButton()->label(), "Import 3 photos");

    // With everything selected, the typed name replaces the suggested date instead of being added
    // to it.
    field(c)->selectAll();
    QTest::keyClicks(field(c), "Greta & Olav");
    ASSERT_TRUE(planned(c, "Greta & Olav"));
    c.startImport();
    EXPECT_EQ(c.phase(), Phase::importing);
    EXPECT_TRUE(c.window()->windowTitle().startsWith("Import · "));
    ASSERT_TRUE(reaches(c, Phase::done));
    EXPECT_TRUE(c.state().allSafe());
    EXPECT_EQ(c.window()->windowTitle(), "Import finished");
    // Comparing the whole list also proves that the folder was opened just once.
    EXPECT_EQ(opened, QStringList{dir.file("main/Greta & Olav")});
    EXPECT_EQ(c.state().receipts().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.file("main/Greta & Olav/IMG_0003.JPG")));
    // The entry is keyed by the card's id, C-1 from SetUp, and the folder name follows the last
    // bar.
    EXPECT_TRUE(Prefs::shared().importFolders().value("C-1").endsWith("|Greta & Olav"));
    EXPECT_TRUE(fake.ejected().empty());  // the box was off

    // The same card within two days gets the same folder, where nothing is new now.
    ImportWindowController again(card, std::nullopt);
    // Read before waiting for a plan: the remembered name is in the field as soon as the window is
    // built.
    EXPECT_EQ(field(again)->text(), "Greta & Olav");
    ASSERT_TRUE(planned(again));
    // All three files already lie in that folder from the first import, so the plan has none left
    // to copy.
    EXPECT_TRUE(again.state().plan()->newIndices().empty());
    EXPECT_EQ(ready(again)->importButton()->label(), "Nothing new to import");
}

TEST_F(ImportWindowTest, ANameTypedAfterThePlanIsPlannedBeforeAnythingIsImported) {
    ImportWindowController c(card, std::nullopt);
    ASSERT_TRUE(planned(c));
    // Copied now, because the plan it comes from is replaced once the longer name has been
    // planned.
    const QString planned1 = c.state().plan()->folderName;
    field(c)->setFocus();
    QTest::keyClicks(field(c), "x");
    // Import and Return both wait for the plan of the new name: nothing is imported yet.
    c.startImport();
    QTest::keyClick(field(c), Qt::Key_Return);
    QTest::keyClick(field(c), Qt::Key_Enter);
    EXPECT_EQ(c.phase(), Phase::ready);
    ASSERT_TRUE(planned(c, planned1 + "x"));
    // Neither folder may exist: the old name must not be imported by the early keys, and planning
    // the new one must not create anything on disk.
    EXPECT_FALSE(QFileInfo::exists(dir.file("main/" + planned1)));
    EXPECT_FALSE(QFileInfo::exists(dir.file("main/" + planned1 + "x")));
    QTest::keyClick(field(c), Qt::Key_Return);  // now the plan is the name's
    EXPECT_EQ(c.phase(), Phase::importing);
    ASSERT_TRUE(reaches(c, Phase::done));
    EXPECT_TRUE(QFileInfo::exists(dir.file("main/" + planned1 + "x/IMG_0001.JPG")));
}

TEST_F(ImportWindowTest, TypingPlansOnceAfterTheLastKeystroke) {
    ImportWindowController c(card, std::nullopt);
    ASSERT_TRUE(planned(c));
    // Attached after the first plan has arrived, so only plans caused by typing are counted.
    QSignalSpy plans(c.findChild<ImportRun*>(), &ImportRun::planned);
    field(c)->selectAll();
    // The keys come 100 ms apart. If each one started its own plan, the count would already be
    // above zero at the check below.
    QTest::keyClicks(field(c), "abc", Qt::NoModifier, 100);
    QTest::qWait(100);
    EXPECT_EQ(plans.count(), 0);  // still within the pause after the last key
    ASSERT_TRUE(planned(c, "abc"));
    // Leaves time for a surplus second plan to arrive; without this wait the count of one would
    // prove little.
    QTest::qWait(500);
    EXPECT_EQ(plans.count(), 1);
}

TEST_F(ImportWindowTest, ReturnNeverStartsAnImportACheckBlocks) {
    Prefs::shared().setImportMain(dir.file("card/DCIM"));  // a destination on the card
    ImportWindowController c(card, std::nullopt);
    c.showWindow();
    // The keys sent to the window itself further down need it to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.window()));
    ASSERT_TRUE(planned(c));
    EXPECT_TRUE(c.state().checks().blocked);
    EXPECT_FALSE(ready(c)->importButton()->isEnabled());
    QTest::keyClick(field(c), Qt::Key_Return);
    // Takes the focus out of the name field, so the next keys test the window's own handling of
    // Return and Enter and not the field's.
    field(c)->clearFocus();
    QTest::keyClick(c.window(), Qt::Key_Return);
    QTest::keyClick(c.window(), Qt::Key_Enter);
    c.startImport();
    // A wrongly started import would get the chance to show itself before the phase and the disk
    // are checked.
    QTest::qWait(100);
    EXPECT_EQ(c.phase(), Phase::ready);
    EXPECT_FALSE(QFileInfo::exists(dir.file("card/DCIM/" + c.state().plan()->folderName)));

    // A destination chosen on the card is refused and the old one kept.
    c.choices().useDestination(ImportSafety::Role::backup, dir.file("card/DCIM/100TEST"));
    QMessageBox* box = alert(c);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "That’s on the card");
    EXPECT_FALSE(c.state().backup());
    // Closes the alert, so that it no longer stands in front of the window for the keys that
    // follow.
    box->accept();

    // Once the main copy goes elsewhere, Return in the window imports: not with the plan
    // made for the card, which the button may still show for a moment, only with the new.
    c.choices().useDestination(ImportSafety::Role::main, dir.file("main"));
    c.showWindow();  // the offscreen platform leaves no window active after the alert
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.window()));
    QTest::keyClick(c.window(), Qt::Key_Return);
    EXPECT_EQ(c.phase(), Phase::ready);
    // planned() looks at the folder name and not at the destination, so it could be satisfied by
    // the old plan. The base of the first target tells the two plans apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.state().plan()->targets[0].base == dir.file("main"); }, 10000));
    QTest::keyClick(c.window(), Qt::Key_Return);
    EXPECT_EQ(c.phase(), Phase::importing);
    EXPECT_TRUE(reaches(c, Phase::done));
}

TEST_F(ImportWindowTest, APreviewStartsByItselfAndChangesNoSetting) {
    // Gives the settings file a remembered folder, so the comparison at the end would notice if
    // the preview added to it or replaced it.
    Prefs::shared().setImportFolders({{"X", "1|y"}});
    // The snapshot is taken before the controller exists, so anything written while it is being
    // built counts as a change too.
    const QByteArray settings = readAll(SettingsStore::filePath(SettingsStore::appDomain));
    auto p = preview(dir.file("preview-main"));
    p.backup = dir.file("preview-backup");
    p.historyFolder = dir.file("history");
    ImportWindowController c(card, p);
    EXPECT_EQ(field(c)->text(), "Shoot");
    // Both keys are unset, which would turn both boxes on in an ordinary window.
    EXPECT_FALSE(ejectBox(c)->isChecked() || openBox(c)->isChecked());  // never from the settings
    ASSERT_TRUE(reaches(c, Phase::done));
    EXPECT_TRUE(c.state().allSafe());
    EXPECT_TRUE(fake.ejected().empty());  // a preview never ejects
    // Choices made by hand after the import must not reach the settings either; they change only
    // the state of this window.
    c.choices().removeBackup();
    ejectBox(c)->click();
    openBox(c)->click();
    EXPECT_TRUE(c.state().eject() && c.state().openAfter());
    EXPECT_EQ(readAll(SettingsStore::filePath(SettingsStore::appDomain)), settings);
    // One line break means one history record, written to the preview's own folder.
    EXPECT_EQ(readAll(dir.file("history/import-history.jsonl")).count('\n'), 1);
    EXPECT_EQ(readAll(dir.file("preview-backup/Shoot/IMG_0002.JPG")), readAll(dir.file("card/DCIM/100TEST/IMG_0002.JPG")));
}

TEST_F(ImportWindowTest, APreviewThatWouldWriteToTheCardNeverStarts) {
    auto p = preview(dir.file("card/DCIM"));
    p.historyFolder = dir.file("history");
    ImportWindowController c(card, p);
    ASSERT_TRUE(planned(c));
    // The plan is ready, so a preview that ignored the block would start within this wait.
    QTest::qWait(200);
    EXPECT_EQ(c.phase(), Phase::ready);
    ASSERT_TRUE(alert(c));
    EXPECT_EQ(alert(c)->text(), "The import can’t start");
    EXPECT_TRUE(alert(c)->informativeText().startsWith("The main copy can’t go on a card."));
    EXPECT_FALSE(QFileInfo::exists(dir.file("card/DCIM/Shoot")));
    // The refusal comes before any record is made: not even the history folder is created.
    EXPECT_FALSE(QFileInfo::exists(dir.file("history")));
}

TEST_F(ImportWindowTest, TryAgainAfterAStopCopiesOnlyWhatIsMissing) {
    auto p = preview(dir.file("main"), 0.3);
    p.historyFolder = dir.file("history");
    ImportWindowController c(card, p);
    // Stopping only after a file has begun is what lets the test expect at least one copied file
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.state().ledger().empty(); }, 10000));  // the first file is under way
    c.stopImport();
    // Stopping is announced at once, while the phase turns to done only when the work has really
    // ended.
    EXPECT_TRUE(c.state().stopping());
    ASSERT_TRUE(reaches(c, Phase::done));
    ASSERT_TRUE(c.state().result());
    EXPECT_TRUE(c.state().result()->stopped);
    EXPECT_FALSE(c.state().allSafe());
    // The number is kept here because Try Again leaves this result behind. With one file copied,
    // the new plan must list 3 - 1 = 2.
    const auto copied = c.state().result()->copied.size();
    EXPECT_GE(copied, 1u);
    ASSERT_TRUE(click(c, "Try Again"));
    EXPECT_EQ(c.phase(), Phase::ready);
    EXPECT_EQ(c.window()->windowTitle(), "Import");
    ASSERT_TRUE(planned(c));
    EXPECT_EQ(c.state().plan()->newIndices().size(), 3u - copied);
    QTest::qWait(100);
    EXPECT_EQ(c.phase(), Phase::ready);  // a preview starts by itself only once
}

TEST_F(ImportWindowTest, APlainFolderCannotBeEjectedAndKeepsTheChoiceMadeForCards) {
    Prefs::shared().setImportEject(true);
    ImportWindowController c(card, std::nullopt);
    EXPECT_TRUE(ejectBox(c)->isEnabled() && ejectBox(c)->isChecked());
    // DCIM lies on the card but is not the folder registered as a volume, so it counts as a plain
    // folder.
    c.choices().useSourceFolder(dir.file("card/DCIM"));
    ASSERT_FALSE(c.source()->isCard);
    EXPECT_FALSE(ejectBox(c)->isEnabled());
    EXPECT_FALSE(ejectBox(c)->isChecked());
    // Clicking this box saves the options while the eject box shows unchecked. The saved eject
    // choice must stay on, not follow what the disabled box shows.
    openBox(c)->click();  // the other option chosen meanwhile
    EXPECT_TRUE(Prefs::shared().importEject());
    EXPECT_TRUE(c.state().eject());
    c.choices().useSourceFolder(dir.file("card"));  // the card again
    ASSERT_TRUE(c.source()->isCard);
    EXPECT_TRUE(ejectBox(c)->isEnabled() && ejectBox(c)->isChecked());
}
