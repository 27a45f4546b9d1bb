// The import window around a running import: cards coming and going, the close guard,
// the end of an import with its eject and opening, and the source menu.
#include "ImportWindowFixture.h"
#include <QPointer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <unistd.h>

TEST_F(ImportWindowTest, CardsComingAndGoingOnlyMatterWhileReady) {
    dir.mkdir("other/DCIM");
    fake.add(dir.file("other"), "OTHER", QString("C-2"));
    // The result is dereferenced without a check, so the folder has to exist and be registered as
    // a card before this line.
    const ImportSource other = *Cards::source(dir.file("other"));

    ImportWindowController c(card, std::nullopt);
    c.cardsChanged(dir.file("elsewhere"));  // another volume went
    EXPECT_EQ(c.source(), card);
    // The card leaves the list before the window is told, because the replacement is picked from
    // the cards still there. The slash at the end of the path passed next must not keep it from
    // matching the source's root.
    fake.remove(dir.file("card"));
    c.cardsChanged(dir.file("card/"));  // the source went: the next card takes its place
    EXPECT_EQ(c.source(), other);
    c.setSource(std::nullopt);
    c.cardsChanged(std::nullopt);  // no source and a card in: it becomes the source
    EXPECT_EQ(c.source(), other);
    fake.remove(dir.file("other"));
    c.cardsChanged(dir.file("other"));
    EXPECT_FALSE(c.source());  // none left
    EXPECT_TRUE(c.state().checks().rows.size() >= 1 && c.state().checks().rows[0].level == ReadyChecks::neutral);

    // Importing or done, nothing changes.
    fake.add(dir.file("card"), "EOS_DIGITAL", QString("C-1"));
    fake.add(dir.file("other"), "OTHER", QString("C-2"));
    auto p = preview(dir.file("main"), 0.2);
    p.historyFolder = dir.file("history");
    // The preview starts importing by itself even though this window is never shown.
    ImportWindowController busy(card, p);
    ASSERT_TRUE(reaches(busy, Phase::importing));
    busy.cardsChanged(dir.file("card"));
    // Choosing a source during an import is ignored just like a card going away, so the source
    // stays the one being copied.
    busy.setSource(other);
    EXPECT_EQ(busy.source(), card);
    ASSERT_TRUE(reaches(busy, Phase::done));
    busy.cardsChanged(dir.file("card"));
    EXPECT_EQ(busy.source(), card);
    EXPECT_EQ(busy.phase(), Phase::done);
    // A new card in the done window brings back the ready screen with a fresh scan.
    busy.setSource(other);
    EXPECT_EQ(busy.phase(), Phase::ready);
    EXPECT_EQ(busy.window()->windowTitle(), "Import");
    // Waits for the scan of the new source, since the plan compared on the next line must come
    // from it and not from the finished import.
    EXPECT_TRUE(planned(busy));
    EXPECT_EQ(busy.state().plan()->source, other);
}

TEST_F(ImportWindowTest, CloseGuardKeepsOrStopsTheImport) {
    auto p = preview(dir.file("main"), 0.3);
    p.historyFolder = dir.file("history");
    ImportWindowController c(card, p);
    c.showWindow();
    int afterStops = 0;
    Phase phaseAtAfterStop = Phase::ready;
    // Records the phase at the moment of the call, to show that the hook runs after the import has
    // ended and not when the stop is asked for.
    c.afterStop = [&] {
        ++afterStops;
        phaseAtAfterStop = c.phase();
    };
    ASSERT_TRUE(reaches(c, Phase::importing));
    // While an import runs the window refuses to close and puts up the question instead, so close
    // returns false.
    EXPECT_FALSE(c.window()->close());
    QMessageBox* box = alert(c);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Stop the import?");
    press(box, "Keep Importing");
    // Lets the event loop handle the answer before checking that nothing was stopped and the
    // window is still up.
    QTest::qWait(50);
    EXPECT_FALSE(c.state().stopping());
    EXPECT_TRUE(c.window()->isVisible());

    // Keeping the import going does not settle the matter for good: a second close asks again.
    c.window()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert(c) != nullptr; }, 2000));
    press(alert(c), "Stop Import");
    EXPECT_TRUE(c.state().stopping());
    EXPECT_TRUE(c.window()->isVisible());  // until the photo in hand is finished
    ASSERT_TRUE(reaches(c, Phase::done));
    // The close that was refused earlier is carried out once the stopped import is done, without
    // another request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c.window()->isVisible(); }, 2000));
    EXPECT_TRUE(c.state().result()->stopped);
    EXPECT_EQ(afterStops, 1);
    EXPECT_EQ(phaseAtAfterStop, Phase::done);
    // The hook is cleared after its one call, so a later stop cannot run it again.
    EXPECT_FALSE(c.afterStop);
    // Hidden entries are listed too, so a partial copy whose name begins with a dot would also be
    // caught.
    for (const QString& name : QDir(dir.file("main/Shoot")).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(".quillmoor-partial")) << name.toStdString();
}

TEST_F(ImportWindowTest, TheStopQuestionGoesWhenTheImportEndsUnanswered) {
    auto p = preview(dir.file("main"), 0.3);
    p.historyFolder = dir.file("history");
    ImportWindowController c(card, p);
    c.showWindow();
    ASSERT_TRUE(reaches(c, Phase::importing));
    EXPECT_FALSE(c.window()->close());
    // A QPointer turns null when its object is deleted, which lets the test see that the box is
    // destroyed and not merely hidden.
    QPointer<QMessageBox> box = alert(c);
    ASSERT_TRUE(box);
    ASSERT_TRUE(reaches(c, Phase::done));
    EXPECT_EQ(alert(c), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 2000));
    // A question left unanswered does not count as a stop, so the import ran to its end.
    EXPECT_FALSE(c.state().result()->stopped);
    // Leaves time for a late close to happen, as the next line checks that none does.
    QTest::qWait(50);
    EXPECT_TRUE(c.window()->isVisible());  // the result stays to be read
}

TEST_F(ImportWindowTest, ACleanImportReleasesThenEjectsTheCardAndOpensTheFolder) {
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "card busy" : "card free");
        // The first round may leave the card ejected and out of the list, so it is put back before
        // the second round needs it.
        if (!Cards::source(dir.file("card"))) fake.add(dir.file("card"), "EOS_DIGITAL", QString("C-1"));
        fake.setEjectError(busy ? "Device or resource busy" : "");
        ImportWindowController c(card, std::nullopt);
        std::vector<std::pair<QString, std::size_t>> released;  // card, ejects asked before
        QStringList opened;
        // Stores how many ejects had been asked for when the card was released. Finding the count
        // from before the import in that pair proves the order: in the second round it is 1 at
        // release and 2 at the end, as refused ejects are counted too.
        c.onReleaseCard = [&](const QString& root) { released.emplace_back(root, fake.ejected().size()); };
        c.onOpenFolder = [&](const QString& f) { opened << f; };
        const std::size_t ejectsBefore = fake.ejected().size();
        ASSERT_TRUE(planned(c));
        // Each round types its own folder name, so the second import copies into a fresh folder.
        // The plan is awaited again for that name, because typing it makes the earlier plan out of
        // date.
        field(c)->selectAll();
        QTest::keyClicks(field(c), busy ? "Second" : "First");
        ASSERT_TRUE(planned(c, field(c)->text()));
        c.startImport();
        ASSERT_TRUE(reaches(c, Phase::done));
        ASSERT_TRUE(c.state().allSafe());
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0], std::make_pair(dir.file("card"), ejectsBefore));  // released first
        EXPECT_EQ(opened, QStringList{dir.file("main/" + field(c)->text())});  // whether or not ejected
        // The eject is answered some time after the done phase is reached, so its note is waited
        // for and not read at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.state().ejectNote().has_value(); }, 5000));
        EXPECT_EQ(fake.ejected().size(), ejectsBefore + 1);
        EXPECT_EQ(*c.state().ejectNote(), busy ? "Quillmoor couldn’t eject the card because something else is using it. Eject it in the file manager when you’re ready."
                                       : "The card has been ejected, so you can take it out.");
    }
}

TEST_F(ImportWindowTest, AnImportThatIsNotAllSafeNeverEjectsOrOpens) {
    // A name that is not valid UTF-8 on the card: the file cannot be copied by name.
    const QByteArray bad = QFile::encodeName(dir.file("card/DCIM/100TEST")) + "/BAD_\xff.JPG";
    ::close(::open(bad.constData(), O_WRONLY | O_CREAT, 0644));
    // The badly named file has to be on the card before this, so that the scan finds it and lists
    // it as unnamed.
    ImportWindowController c(card, std::nullopt);
    int released = 0, opened = 0;
    c.onReleaseCard = [&](const QString&) { ++released; };
    c.onOpenFolder = [&](const QString&) { ++opened; };
    ASSERT_TRUE(planned(c));
    ASSERT_EQ(c.state().plan()->unnamedIndices().size(), 1u);
    EXPECT_TRUE(c.state().checks().importEnabled);  // what can't be copied never blocks
    c.startImport();
    ASSERT_TRUE(reaches(c, Phase::done));
    // The three files with usable names are still copied; the one left out is enough to deny the
    // all-safe verdict.
    EXPECT_EQ(c.state().result()->copied.size(), 3u);
    EXPECT_FALSE(c.state().allSafe());
    // Gives a late release, eject or opening the chance to show up, as the checks below are for
    // things that must not happen.
    QTest::qWait(100);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(fake.ejected().empty());
    EXPECT_FALSE(c.state().ejectNote());
}

TEST_F(ImportWindowTest, SourceMenuListsTheCardsThenAFolder) {
    ImportWindowController none(std::nullopt, std::nullopt);
    // The card goes after the controller is made and without telling it, so the menu must read the
    // list of cards when it is built.
    fake.remove(dir.file("card"));
    // The menu is made without a parent, so the test owns it and has to delete it.
    std::unique_ptr<QMenu> menu(none.choices().makeSourceMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Choose a Folder…");

    fake.add(dir.file("card"), "EOS_DIGITAL", QString("C-1"));
    dir.mkdir("other/DCIM");
    fake.add(dir.file("other"), "OTHER", QString("C-2"));
    ImportWindowController c(card, std::nullopt);
    menu.reset(c.choices().makeSourceMenu(nullptr));
    const QList<QAction*> items = menu->actions();
    // Two cards, a separator and the folder entry make four. The actions belong to the menu and
    // are valid only as long as it lives.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "EOS_DIGITAL");
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[1]->text(), "OTHER");
    EXPECT_FALSE(items[1]->isChecked());
    EXPECT_TRUE(items[2]->isSeparator());
    items[1]->trigger();
    EXPECT_EQ(c.source()->name, "OTHER");
    // A card picked after it went is ignored; a card's root picked as a folder is the card.
    fake.remove(dir.file("card"));
    c.choices().pickCard(dir.file("card"));
    EXPECT_EQ(c.source()->name, "OTHER");
    // A folder inside the card is taken as a plain folder; only the card's root is recognised as
    // the card.
    c.choices().useSourceFolder(dir.file("other/DCIM"));
    EXPECT_FALSE(c.source()->isCard);
    c.choices().useSourceFolder(dir.file("other"));
    EXPECT_EQ(c.source(), ImportSource(*Cards::source(dir.file("other"))));
}

TEST_F(ImportWindowTest, SourceMenuTellsCardsOfOneNameApart) {
    dir.mkdir("second/DCIM");
    fake.add(dir.file("second"), "EOS_DIGITAL", QString("C-2"));  // on the same disk: one size
    ImportWindowController c(card, std::nullopt);
    std::unique_ptr<QMenu> menu(c.choices().makeSourceMenu(nullptr));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    // Name and size are the same for both cards, so only the path is left to tell them apart.
    EXPECT_EQ(items[0]->text(), "EOS_DIGITAL · " + dir.file("card"));
    EXPECT_EQ(items[1]->text(), "EOS_DIGITAL · " + dir.file("second"));
    EXPECT_TRUE(items[0]->isChecked());
    items[1]->trigger();
    EXPECT_EQ(c.source()->root, dir.file("second"));
    EXPECT_EQ(c.source()->name, "EOS_DIGITAL");  // the card's own name is kept for the rest
    // The source card says which of the two it is, until the other goes.
    auto sourceCardSays = [&](const QString& title) {
        // Compares the text alone and ignores visibility, since this window is never shown.
        for (QLabel* label : ready(c)->findChildren<QLabel*>())
            if (label->text() == title) return true;
        return false;
    };
    EXPECT_TRUE(sourceCardSays("EOS_DIGITAL · " + dir.file("second")));
    fake.remove(dir.file("card"));
    // The card that went is not the source, so the source stays, but its title is worked out again
    // and drops the path now that the name is unique.
    c.cardsChanged(dir.file("card"));
    EXPECT_EQ(c.source()->root, dir.file("second"));
    EXPECT_TRUE(sourceCardSays("EOS_DIGITAL"));
}
