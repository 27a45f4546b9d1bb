// The browser's file commands driven through the window with keys, clicks and typed answers:
// copy, move, Move to Bin, rename with undo, the photo menu, and what a card refuses.
#include "FileCommandsFixture.h"
#include "browser/BrowserActions.h"
#include "controls/GridCollectionView.h"
#include "fileops/FileOps.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include <QAction>
#include <QMenu>
#include <QStandardPaths>
#include <QUndoStack>
#include <map>

namespace {
// Six photos as makeShoot lays them out, sorted by name: A.jpg, B.cr2, B.jpg, C.jpg, D.jpg,
// E.jpg; B's pair shares a tag file.
struct Shoot {
    TestFolder root;
    QString src = root.mkdir("src"), dst = root.mkdir("dst");
    Shoot() {
        Prefs::shared().setSortKey(SortKey::name);
        TestFolder made;
        makeShoot(made);
        for (const QString& n : filesIn(made.path())) QFile::copy(made.file(n), src + "/" + n);
        root.write("src/B.xmp", XmpStore::templateText().toUtf8());
    }
};

void selectByKeys(Window& w, int first, int last) {
    w.b->state->setCurrent(0);
    w.b->state->setSelection({0});
    for (int i = 0; i < first; ++i) w.key(Qt::Key_Right);
    for (int i = first; i < last; ++i) w.key(Qt::Key_Right, Qt::ShiftModifier);
}

// Every photo of a browser by name, with the tag it shows.
std::map<QString, int> tagsShown(const Window& w) {
    std::map<QString, int> tags;
    for (const PhotoRef& p : w.b->state->all()) tags[p->name] = p->tag;
    return tags;
}

QString trashed(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" + name;
}
}  // namespace

TEST(FileCommands, CopyMoveBinRenameUndoAndRedoAsAUserDoes) {
    Shoot s;
    Window w(s.src);
    ASSERT_EQ(w.name(3), "C.jpg");

    // Copy C, D and E with verification, through the menu key and the folder panel.
    selectByKeys(w, 3, 5);
    ASSERT_EQ(w.selectedNames(), (std::vector<QString>{"C.jpg", "D.jpg", "E.jpg"}));
    w.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    DestinationPanel* panel = waitForSheet<DestinationPanel>(w);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Copy Here");
    EXPECT_EQ(panel->windowTitle(), "Copy 3 photos to…  (their .xmp tag files go with them)");
    chooseFolder(w, s.dst, true);
    EXPECT_TRUE(waitForSheet<TransferSheet>(w) || !filesIn(s.dst).isEmpty());
    EXPECT_EQ(toastOnceItReads(w, "Copied 3 files to dst · verified"), "Copied 3 files to dst · verified");
    EXPECT_EQ(filesIn(s.dst), QStringList({"C.jpg", "D.jpg", "E.jpg"}));
    EXPECT_EQ(readAll(s.dst + "/C.jpg"), readAll(s.src + "/C.jpg"));
    EXPECT_EQ(Prefs::shared().lastDestination(), s.dst);
    EXPECT_TRUE(Prefs::shared().verifyCopies());
    ASSERT_TRUE(noSheet(w));

    // Again: nothing is replaced, everything is said to be there already.
    w.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    chooseFolder(w, s.dst, true);
    EXPECT_EQ(toastOnceItReads(w, "Copied 0 files to dst · verified · 3 already there, skipped"),
              "Copied 0 files to dst · verified · 3 already there, skipped");
    ASSERT_TRUE(noSheet(w));

    // Move them back from the copies' folder: the panel opens where the last copy went.
    QFile::remove(s.src + "/C.jpg");
    QFile::remove(s.src + "/D.jpg");
    QFile::remove(s.src + "/E.jpg");
    w.b->load(s.dst);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.b->state->visible().size() == 3; }, 5000));
    w.key(Qt::Key_A, Qt::ControlModifier);
    w.key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    panel = waitForSheet<DestinationPanel>(w);
    ASSERT_TRUE(panel);
    EXPECT_EQ(QDir::cleanPath(panel->directory().absolutePath()), s.dst);
    chooseFolder(w, s.src, false);
    EXPECT_EQ(toastOnceItReads(w, "Moved 3 files to src · verified"), "Moved 3 files to src · verified");
    EXPECT_TRUE(filesIn(s.dst).isEmpty());
    EXPECT_TRUE(w.b->state->visible().empty());  // moved photos leave the list at once
    ASSERT_TRUE(noSheet(w));

    // Move to Bin the RAW half of the pair: its tag file stays with the JPEG.
    w.b->load(s.src);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.b->state->visible().size() == 6; }, 5000));
    selectByKeys(w, 1, 1);
    ASSERT_EQ(w.selectedNames(), std::vector<QString>{"B.cr2"});
    w.key(Qt::Key_Delete);
    QMessageBox* question = waitForSheet<QMessageBox>(w);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), "Move “B.cr2” to the Bin?");
    EXPECT_EQ(files(w).pendingAlert, question);
    w.key(Qt::Key_Delete);  // asked once: the key does nothing while the question is up
    EXPECT_EQ(w.sheets()->waiting(), 0);
    QTest::keyClick(question->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(toastOnceItReads(w, "Moved 1 photo to the Bin"), "Moved 1 photo to the Bin");
    EXPECT_FALSE(files(w).pendingAlert);
    EXPECT_EQ(filesIn(s.src), QStringList({"A.jpg", "B.jpg", "B.xmp", "C.jpg", "D.jpg", "E.jpg"}));
    EXPECT_TRUE(QFile::exists(trashed("B.cr2")));
    EXPECT_EQ(w.name(w.b->state->current()), "B.jpg");  // the photo after it is current
    ASSERT_TRUE(noSheet(w));

    // Rename C, D and E by a template; the selection follows them.
    selectByKeys(w, 2, 4);
    ASSERT_EQ(w.selectedNames(), (std::vector<QString>{"C.jpg", "D.jpg", "E.jpg"}));
    w.key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    RenameSheet* sheet = waitForSheet<RenameSheet>(w);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(files(w).renameSheet, sheet);
    EXPECT_TRUE(sheet->nameField()->hasFocus());
    QTest::keyClicks(sheet->nameField(), "ivy-{seq}");
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(toastOnceItReads(w, "Renamed 3 photos"), "Renamed 3 photos");
    const QStringList renamed{"A.jpg", "B.jpg", "B.xmp", "ivy-0001.jpg", "ivy-0002.jpg", "ivy-0003.jpg"};
    EXPECT_EQ(filesIn(s.src), renamed);
    EXPECT_EQ(w.selectedNames(), (std::vector<QString>{"ivy-0001.jpg", "ivy-0002.jpg", "ivy-0003.jpg"}));
    ASSERT_TRUE(noSheet(w));
    EXPECT_EQ(w.b->actions->action(BrowserCommand::undo)->text(), "Undo Rename");

    // Undo and redo, by their keys.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(filesIn(s.src), QStringList({"A.jpg", "B.jpg", "B.xmp", "C.jpg", "D.jpg", "E.jpg"}));
    EXPECT_EQ(w.selectedNames(), (std::vector<QString>{"C.jpg", "D.jpg", "E.jpg"}));
    EXPECT_EQ(w.toast()->text(), "Renamed 3 photos");
    EXPECT_EQ(w.b->actions->action(BrowserCommand::redo)->text(), "Redo Rename");
    w.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(filesIn(s.src), renamed);
    EXPECT_EQ(files(w).undoStack->count(), 1);
}

TEST(FileCommands, ThePhotoMenuListsTheFileCommands) {
    Shoot s;
    Window w(s.src);
    // A right-click on a photo outside the selection selects it alone before the menu opens.
    // Through the window, as the window system delivers it: the click makes the menu event.
    const QPoint at = w.grid()->viewport()->mapTo(w.controller.window(), w.grid()->itemViewportRect(4).center());
    QTest::mouseClick(w.handle, Qt::RightButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return files(w).photoMenu->isVisible(); }, 3000));
    EXPECT_EQ(w.selectedNames(), std::vector<QString>{"D.jpg"});
    EXPECT_EQ(w.b->state->current(), 4);
    QStringList items;
    for (QAction* a : files(w).photoMenu->actions()) items << (a->isSeparator() ? QStringLiteral("---") : a->text());
    EXPECT_EQ(items, QStringList({"Open", "---", "Copy to…", "Move to…", "Rename…", "---", "Show in File Manager",
                                  "Edit in…", "---", "Move to Bin"}));
    for (QAction* a : files(w).photoMenu->actions()) EXPECT_FALSE(a->isShortcutVisibleInContextMenu() && !a->shortcut().isEmpty());
    files(w).photoMenu->hide();
}

TEST(FileCommands, NothingOnACardIsMovedBinnedOrRenamedAndNothingIsWrittenToOne) {
    Shoot s;
    TestFolder cardRoot;
    const FakeCard card(cardRoot.path());
    const QString onCard = cardRoot.mkdir("DCIM/100CANON");
    for (const QString& n : filesIn(s.src)) QFile::copy(s.src + "/" + n, onCard + "/" + n);
    const QStringList before = filesIn(onCard);
    Window w(onCard);

    const struct {
        std::function<void()> command;
        const char* toast;
    } refusals[] = {
        {[&] { w.key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier); },
         "Quillmoor doesn’t move photos off a card. Use Copy, or Import from Card."},
        {[&] { w.key(Qt::Key_Delete); },
         "Quillmoor doesn’t delete from cards. Format the card in your camera when you’re ready."},
        {[&] { w.key(Qt::Key_Backspace, Qt::ControlModifier); },
         "Quillmoor doesn’t delete from cards. Format the card in your camera when you’re ready."},
        {[&] { w.key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); },
         "Photos on a card keep their names. Import them, then rename them."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.toast);
        w.toast()->showMessage(QString());
        r.command();
        EXPECT_EQ(w.toast()->text(), r.toast);
        EXPECT_FALSE(files(w).sheetAttached());
    }

    // Copying off the card is fine; copying onto it, from anywhere, is not.
    Window other(s.src);
    other.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    chooseFolder(other, onCard, true);
    EXPECT_EQ(other.toast()->text(), "Quillmoor never writes to a card. Choose a folder on your computer or another drive.");
    EXPECT_FALSE(files(other).sheetAttached());
    QTest::qWait(200);
    EXPECT_EQ(filesIn(onCard), before);
    EXPECT_NE(Prefs::shared().lastDestination(), onCard);
}

TEST(FileCommands, TheFolderShownIsNoDestination) {
    Shoot s;
    Window w(s.src);
    Prefs::shared().setLastDestination(s.dst);
    Prefs::shared().setVerifyCopies(true);
    w.key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    chooseFolder(w, s.src + "/", false);
    EXPECT_EQ(w.toast()->text(), "That's the folder they're already in");
    EXPECT_EQ(Prefs::shared().lastDestination(), s.dst);
    EXPECT_TRUE(Prefs::shared().verifyCopies());
}

TEST(FileCommands, FailuresAreListedEightAtMost) {
    Shoot s;
    Window w(s.src);
    TransferResult result;
    result.done = 1;
    for (int i = 1; i <= 9; ++i) result.failed.emplace_back(QStringLiteral("IMG_%1.CR3").arg(i), QStringLiteral("No space left on device"));
    files(w).finishTransfer(result, s.dst, false, false);
    EXPECT_EQ(w.toast()->text(), "Copied 1 file to dst");
    const auto [text, lines] = answerAlert(w);
    EXPECT_EQ(text, "9 files couldn't be copied");
    EXPECT_EQ(lines.split('\n').size(), 8);
    EXPECT_TRUE(lines.startsWith("IMG_1.CR3: No space left on device\n"));
    EXPECT_FALSE(lines.contains("IMG_9.CR3"));
}

TEST(FileCommands, ARenameThatCannotBeDoneChangesNothing) {
    Shoot s;
    s.root.write("src/late-2.jpg", "taken");
    Window w(s.src, 7);
    const QStringList before = filesIn(s.src);
    const std::vector<FileMove> clash{{s.src + "/C.jpg", s.src + "/late-1.jpg"}, {s.src + "/D.jpg", s.src + "/late-2.jpg"}};
    EXPECT_FALSE(files(w).applyRename(clash));
    const auto [text, why] = answerAlert(w);
    EXPECT_EQ(text, "Nothing was renamed");
    EXPECT_EQ(why, "late-2.jpg is already there. Every file still has its old name.");
    EXPECT_EQ(filesIn(s.src), before);
    EXPECT_EQ(files(w).undoStack->count(), 0);

    // An undo that finds its way blocked says so and leaves nothing to redo for that step.
    ASSERT_TRUE(files(w).applyRename({{s.src + "/C.jpg", s.src + "/late-1.jpg"}}));
    EXPECT_EQ(files(w).undoStack->count(), 1);
    s.root.write("src/C.jpg", "another photo took the old name");
    files(w).undoStack->undo();
    EXPECT_EQ(answerAlert(w).second, "C.jpg is already there. Every file still has its old name.");
    EXPECT_EQ(files(w).undoStack->count(), 0);
    EXPECT_FALSE(files(w).undoStack->canRedo());
    EXPECT_TRUE(QFile::exists(s.src + "/late-1.jpg"));
}

TEST(FileCommands, RenamedPhotosKeepTheirTagAndGetTheirMetadata) {
    Shoot s;
    Window w(s.src);
    // A tag given just before the rename is in the renamed tag file, under the new name only.
    selectByKeys(w, 3, 3);
    w.key('4');
    files(w).applyRename({{s.src + "/C.jpg", s.src + "/Z.jpg"}, {s.src + "/C.xmp", s.src + "/Z.xmp"}});
    EXPECT_FALSE(QFile::exists(s.src + "/C.xmp"));
    EXPECT_TRUE(readAll(s.src + "/Z.xmp").contains("ColorClass=\"4\""));
    EXPECT_EQ(w.b->state->currentPhoto()->name, "Z.jpg");
    EXPECT_EQ(w.b->state->currentPhoto()->tag, 4);

    // A photo renamed before its metadata arrived gets it afterwards.
    PhotoRef d;
    for (const auto& p : w.b->state->all())
        if (p->name == "D.jpg") d = p;
    ASSERT_TRUE(d);
    d->metaLoaded = false;
    d->pixelWidth = 0;
    files(w).applyRename({{s.src + "/D.jpg", s.src + "/Y.jpg"}});
    PhotoRef y;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& p : w.b->state->all())
            if (p->name == "Y.jpg") y = p;
        return y && y->metaLoaded;
    }, 10000));
    EXPECT_GT(y->pixelWidth, 0);
}

// Renaming one half of a tagged pair, or both: every photo keeps the tag it showed, the
// browser shows what a fresh load of the folder reads, and Undo puts back every name and
// the tag file byte for byte.
TEST(FileCommands, RenamingEitherHalfOfATaggedPairKeepsEveryTag) {
    struct Case { const char* what; int first, last; };
    // By name: A.jpg, B.cr2, B.jpg, C.jpg, D.jpg, E.jpg.
    for (const Case& c : {Case{"RAW alone", 1, 1}, Case{"JPEG alone", 2, 2}, Case{"both", 1, 2}}) {
        SCOPED_TRACE(c.what);
        Shoot s;
        ASSERT_TRUE(XmpStore::write(3, std::nullopt, s.src + "/B.jpg"));
        ASSERT_TRUE(XmpStore::write(5, std::nullopt, s.src + "/C.jpg"));
        const QStringList namesBefore = filesIn(s.src);
        const QByteArray tagFile = readAll(s.src + "/B.xmp");
        Window w(s.src);
        const std::map<QString, int> before = tagsShown(w);
        ASSERT_EQ(before, (std::map<QString, int>{{"A.jpg", 0}, {"B.cr2", 3}, {"B.jpg", 3}, {"C.jpg", 5},
                                                  {"D.jpg", 0}, {"E.jpg", 0}}));

        selectByKeys(w, c.first, c.last);
        w.key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        RenameSheet* sheet = waitForSheet<RenameSheet>(w);
        ASSERT_TRUE(sheet);
        QTest::keyClicks(sheet->nameField(), "pair");
        EXPECT_EQ(sheet->plan().entries.size(), 2u);  // the half not selected is in the list too
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(toastOnceItReads(w, "Renamed 2 photos"), "Renamed 2 photos");
        ASSERT_TRUE(noSheet(w));
        EXPECT_EQ(filesIn(s.src), QStringList({"A.jpg", "C.jpg", "C.xmp", "D.jpg", "E.jpg", "pair.cr2", "pair.jpg",
                                               "pair.xmp"}));
        const std::map<QString, int> after{{"A.jpg", 0}, {"C.jpg", 5}, {"D.jpg", 0}, {"E.jpg", 0},
                                           {"pair.cr2", 3}, {"pair.jpg", 3}};
        EXPECT_EQ(tagsShown(w), after);
        EXPECT_EQ(tagsShown(Window(s.src)), after);

        w.controller.window()->activateWindow();  // back from the second window
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.controller.window()));
        w.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(filesIn(s.src), namesBefore);
        EXPECT_EQ(readAll(s.src + "/B.xmp"), tagFile);
        EXPECT_EQ(tagsShown(w), before);
        EXPECT_EQ(tagsShown(Window(s.src)), before);
    }
}
