// The browser's commands: one action each with the menus' titles and keys, enabled exactly
// when the browser would act, and run alike by the keys, the bars and the shortcuts.
#include "BrowserFixture.h"
#include "browser/BrowserActions.h"
#include "browser/FilterBar.h"
#include "browser/FullViewBar.h"
#include "browser/GridBar.h"
#include "controls/FlatButton.h"
#include "browser/FullView.h"
#include "controls/FlatButton.h"
#include "controls/SheetQueue.h"
#include "library/MetadataLoader.h"
#include "library/Prefs.h"
#include <QAction>
#include <QSignalSpy>
#include <algorithm>
#include <set>

namespace {
using C = BrowserCommand;

// The full-view bar's button that gives a command, found as a user finds it: by what it does.
FlatButton* buttonFor(BrowserViewController& b, C command) {
    for (FlatButton* button : b.findChild<FullViewBar*>()->findChildren<FlatButton*>())
        if (button->action() == b.actions->action(command)) return button;
    return nullptr;
}

// The commands whose enabled state depends on the photos, the selection or the view.
const std::pair<C, const char*> watched[] = {
    {C::open, "open"},      {C::selectAll, "all"},          {C::nextPhoto, "next"},
    {C::zoomIn, "zoom"},    {C::largerThumbnails, "size"},  {C::tag3, "tag"},
};
// The menu bar's photo and view commands: enabled whatever the folder holds.
const C menuCommands[] = {C::openFolder, C::copyTo, C::moveTo, C::rename, C::showInFileManager, C::editIn,
                          C::moveToBin, C::showThumbnails, C::showFullView, C::toggleFilmstrip,
                          C::toggleInfoPanel};

bool menuCommandsEnabled(const BrowserViewController& b) {
    return std::all_of(std::begin(menuCommands), std::end(menuCommands),
                       [&b](C c) { return b.actions->action(c)->isEnabled(); });
}

QStringList enabled(const BrowserViewController& b) {
    QStringList out;
    for (const auto& [command, name] : watched)
        if (b.actions->action(command)->isEnabled()) out << name;
    return out;
}

// Writes `count` photos into a folder.
void addPhotos(const TestFolder& folder, int count) {
    for (int i = 0; i < count; ++i) folder.write(QStringLiteral("P%1.jpg").arg(i));
}

class BrowserActionsTest : public ::testing::Test {
protected:
    void TearDown() override { MetadataLoader::shared().waitForIdle(); }
};
}  // namespace

TEST_F(BrowserActionsTest, TheMenusTitlesAndKeysEachKeyOnce) {
    BrowserViewController b(std::nullopt, ViewMode::grid);
    const struct { C command; const char* title; const char* key; } table[] = {
        {C::openFolder, "Open Folder…", "Ctrl+O"},
        {C::copyTo, "Copy to…", "Ctrl+Shift+C"},
        {C::moveTo, "Move to…", "Ctrl+Shift+M"},
        {C::rename, "Rename…", "Ctrl+Shift+R"},
        {C::showInFileManager, "Show in File Manager", "Ctrl+R"},
        {C::editIn, "Edit in…", ""},
        {C::moveToBin, "Move to Bin", "Ctrl+Backspace"},
        {C::undo, "Undo", "Ctrl+Z"},
        {C::redo, "Redo", "Ctrl+Shift+Z"},
        {C::selectAll, "Select All", "Ctrl+A"},
        {C::showThumbnails, "Thumbnails", "Ctrl+1"},
        {C::showFullView, "Full View", "Ctrl+2"},
        {C::toggleFilmstrip, "Show or Hide Filmstrip", "Ctrl+Alt+F"},
        {C::toggleInfoPanel, "Show or Hide Info Panel", "Ctrl+Alt+I"},
        {C::clearTag, "Clear Tag", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.title);
        const QAction* a = b.actions->action(row.command);
        EXPECT_EQ(a->text(), row.title);
        EXPECT_EQ(a->shortcut().toString(), row.key);
    }
    EXPECT_EQ(b.actions->action(C::tag2)->text(), "Tag 2, " + Prefs::shared().colour(2)->name);

    std::set<QString> keys;
    for (const QAction* a : b.actions->all()) {
        ASSERT_TRUE(a);
        for (const QKeySequence& key : a->shortcuts())
            EXPECT_TRUE(keys.insert(key.toString()).second) << "two commands share " << key.toString().toStdString();
    }
}

TEST_F(BrowserActionsTest, EnabledExactlyWhenTheBrowserWouldAct) {
    TestFolder folder;
    BrowserViewController b(folder.path(), ViewMode::grid);
    ASSERT_TRUE(loaded(b));
    EXPECT_EQ(enabled(b), (QStringList{"size"}));  // an empty folder: nothing to act on
    // The menu's commands stay on and answer for themselves: a beep, and nothing changes.
    EXPECT_TRUE(menuCommandsEnabled(b));
    b.actions->action(C::showFullView)->trigger();
    EXPECT_EQ(b.state->mode(), ViewMode::grid);

    addPhotos(folder, 3);
    ASSERT_TRUE(loads(b, [&] { b.load(folder.path()); }));
    const QStringList grid{"open", "all", "size", "tag"};
    EXPECT_EQ(enabled(b), grid);
    EXPECT_TRUE(menuCommandsEnabled(b));
    EXPECT_TRUE(b.actions->action(C::showThumbnails)->isChecked());

    b.state->setMode(ViewMode::full);
    EXPECT_EQ(enabled(b), (QStringList{"open", "all", "next", "zoom", "tag"}));
    EXPECT_TRUE(menuCommandsEnabled(b));
    EXPECT_TRUE(b.actions->action(C::showFullView)->isChecked());
    EXPECT_TRUE(b.actions->action(C::fill)->isChecked());
    b.actions->action(C::zoomIn)->trigger();
    EXPECT_FALSE(b.actions->action(C::fill)->isChecked());

    // Everything filtered away: the grid has nothing to act on again.
    b.state->setMode(ViewMode::grid);
    b.findChild<FilterBar*>()->chip(7)->click();
    EXPECT_EQ(enabled(b), (QStringList{"size"}));
    EXPECT_TRUE(menuCommandsEnabled(b));
    b.findChild<FilterBar*>()->showAllButton()->click();
    EXPECT_EQ(enabled(b), grid);

    // On a camera card nothing is tagged; moving, renaming and binning are offered so that
    // they can say why they leave the card alone.
    TestFolder cardRoot;
    const FakeCard card(cardRoot.path());
    addPhotos(cardRoot, 2);
    BrowserViewController onCard(cardRoot.path(), ViewMode::grid);
    ASSERT_TRUE(loaded(onCard));
    EXPECT_EQ(enabled(onCard), (QStringList{"open", "all", "size"}));
    EXPECT_TRUE(menuCommandsEnabled(onCard));
}

TEST_F(BrowserActionsTest, KeysButtonsAndShortcutsRunTheSameActions) {
    Prefs::shared().setSortKey(SortKey::name);
    TestFolder folder;
    Window w(makeShoot(folder));
    auto spy = [&](C command) { return std::make_unique<QSignalSpy>(w.b->actions->action(command), &QAction::triggered); };

    const auto tag = spy(C::tag2), edit = spy(C::editIn), bin = spy(C::moveToBin), copy = spy(C::copyTo);
    // Each of these commands asks first: the sheet is answered with Cancel before the next key.
    auto key = [&w](auto... press) {
        w.key(press...);
        if (QDialog* sheet = w.sheets()->current()) sheet->reject();
        QCoreApplication::processEvents();
    };
    key('2');
    key('e');
    key(Qt::Key_Delete);
    key(Qt::Key_Backspace, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);  // a menu key, through the shortcut
    EXPECT_EQ(tag->count(), 1);
    EXPECT_EQ(edit->count(), 1);
    EXPECT_EQ(bin->count(), 2);
    EXPECT_EQ(copy->count(), 1);

    // Ctrl+A in the grid is the grid's own Select All, as the user's selection.
    w.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.b->state->selection().size(), 6u);
    EXPECT_EQ(w.b->state->current(), 5);

    const auto open = spy(C::open), zoom = spy(C::zoomIn), film = spy(C::toggleFilmstrip), back = spy(C::showThumbnails);
    w.b->state->setSelection({1});
    w.key(Qt::Key_Return);
    ASSERT_EQ(w.b->state->mode(), ViewMode::full);
    w.key('+');
    const bool shown = w.b->actions->action(C::toggleFilmstrip)->isChecked();
    w.key('f');
    EXPECT_NE(w.b->actions->action(C::toggleFilmstrip)->isChecked(), shown);
    EXPECT_EQ(buttonFor(*w.b, C::toggleFilmstrip)->isOn(), !shown);
    w.key('f');
    w.key(Qt::Key_Escape);
    EXPECT_EQ(w.b->state->mode(), ViewMode::grid);
    EXPECT_EQ(open->count(), 1);
    EXPECT_EQ(zoom->count(), 1);
    EXPECT_EQ(film->count(), 2);
    EXPECT_EQ(back->count(), 1);

    // A bar's button is the same command: clicking it runs the action.
    ASSERT_TRUE(buttonFor(*w.b, C::fill));
    EXPECT_EQ(w.b->findChild<GridBar*>()->directionButton()->action(), w.b->actions->action(C::sortAscending));
    const bool ascending = w.b->state->ascending();
    w.b->findChild<GridBar*>()->directionButton()->click();
    EXPECT_EQ(w.b->state->ascending(), !ascending);
    EXPECT_EQ(w.b->actions->action(C::sortAscending)->isChecked(), !ascending);
    w.b->findChild<GridBar*>()->directionButton()->click();
}
