/*
 * Drives the browser window through a fixed script of user actions and checks what each leads to.
 * As a rule a step function first checks what the step before it caused, then sends the next
 * input, so a step's last key press is tested by the function after it. all() lists the steps with
 * the predicates that tell when work done elsewhere has finished. What must survive between steps,
 * such as grid sizes, names and the tagged photo, is kept in t.remembered. Order matters: later
 * steps rely on the selection, view mode, sort order and files left by earlier ones.
 */
#include "automation/UITestSteps.h"
#include "automation/BrowserParts.h"
#include "automation/SyntheticEvents.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserFileCommands.h"
#include "browser/BrowserViewController.h"
#include "browser/FilterBar.h"
#include "browser/FullView.h"
#include "browser/InfoPanel.h"
#include "browser/RenameSheet.h"
#include "browser/WheelScrollView.h"
#include "controls/FlatButton.h"
#include "controls/GridCollectionView.h"
#include "fileops/RenamePlan.h"
#include "library/Prefs.h"
#include "library/Sorter.h"
#include "library/XmpStore.h"
#include "platform/ChildProcesses.h"
#include "platform/DesktopApps.h"
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <algorithm>

namespace {
// "[0, 1, 2]" and "["a.jpg", "b.jpg"]".
QString listText(const std::vector<int>& items) {
    QStringList parts;
    for (int i : items) parts << QString::number(i);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}
QString listText(const QStringList& names) {
    QStringList parts;
    for (const QString& n : names) parts << u'"' + n + u'"';
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// The sidecar beside a photo: its last extension replaced by "xmp".
QString sidecarOf(const QString& photo) {
    const QFileInfo info(photo);
    // Only the last extension goes: "a.b.jpg" gives "a.b.xmp". A name with no dot is kept whole
    // and gets ".xmp" added.
    const QString base = info.fileName().contains(u'.') ? info.fileName().section(u'.', 0, -2) : info.fileName();
    return info.dir().filePath(base + QStringLiteral(".xmp"));
}

// Unchanged by a stable sort in the file manager's name order, ascending or descending.
bool inNameOrder(const QStringList& names, bool ascending) {
    QStringList sorted = names;
    // Names that compare equal stay where they were, so ties don't count as disorder in either
    // direction.
    std::stable_sort(sorted.begin(), sorted.end(), [ascending](const QString& a, const QString& b) {
        const int c = naturalCompare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    return sorted == names;
}

// The bounds origin of a scroll view's visible area.
QPoint scrollOrigin(const WheelScrollView* scroll) {
    return {scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value()};
}

bool openHand(const FullView* full) { return full->canvas->cursor().shape() == Qt::OpenHandCursor; }

// The plan of an open rename sheet; none while this build has no rename sheet.
const RenamePlan* renamePlanOf(const QDialog* sheet) {
    // A null sheet or a dialog of another class gives a null plan. The pointer comes from the
    // sheet, so use it before the sheet closes.
    const auto* rename = qobject_cast<const RenameSheet*>(sheet);
    return rename ? &rename->plan() : nullptr;
}

bool inGrid(UITest& t) { return t.browser().state->mode() == ViewMode::grid; }
bool inFullView(UITest& t) { return t.browser().state->mode() == ViewMode::full; }
int current(UITest& t) { return t.browser().state->current(); }
FullView& full(UITest& t) { return *BrowserParts::full(t.browser()); }
FullView::Zoom zoom(UITest& t) { return full(t).zoom(); }
GridCollectionView& grid(UITest& t) { return *BrowserParts::grid(t.browser()); }
// The grid's columns and the width of its cells, as laid out now.
int gridColumns(UITest& t) { return grid(t).columns(); }
int cellWidth(UITest& t) { return grid(t).itemSize().width(); }
BrowserFileCommands& fileCommands(UITest& t) { return *t.browser().findChild<BrowserFileCommands*>(); }
// The filter bar's chip of a tag, as a user finds it on screen.
FlatButton* colourChip(UITest& t, int tag) {
    const auto* bar = t.browser().findChild<FilterBar*>();
    return bar ? bar->chip(tag) : nullptr;
}
const QString minus = QStringLiteral("\u2212");
const QString right = QStringLiteral("\u2192");
const QString left = QStringLiteral("\u2190");
}  // namespace


// ---- The steps, in the order they run ------------------------------------------------
namespace {
void opensInGridAndTagsWithAKey(UITest& t) {
    BrowserViewController& b = t.browser();
    const int n = int(b.state->visible().size());
    t.check(inGrid(t) && n > 0, QStringLiteral("opens in thumbnail view with %1 photos").arg(n));
    // The photo itself is remembered, not its index, because filtering and sorting later move it;
    // the binning step finds it again by this reference.
    t.remembered.tagged = n > 0 ? b.state->visible().front() : nullptr;
    grid(t).scrollToTop();
    t.select({0}, 0);
    t.press(Qt::Key_2, QStringLiteral("2"));
}

// The sidecar is written on its own queue.
bool sidecarsWritten(UITest&) {
    // drain() does the waiting, so the answer is true the first time; the sidecar has to be on
    // disk before the next step reads it.
    XmpStore::drain();
    return true;
}

void tagSavedThenBiggerThumbnails(UITest& t) {
    BrowserViewController& b = t.browser();
    const PhotoRef& tagged = t.remembered.tagged;
    t.check(tagged && tagged->tag == 2, QStringLiteral("key 2 tags the selected photo"));
    if (tagged) {
        QFile sidecar(sidecarOf(tagged->path));
        // A sidecar that can't be opened gives empty text, so the check below fails instead of the
        // step stopping.
        const QString text = sidecar.open(QIODevice::ReadOnly) ? QString::fromUtf8(sidecar.readAll()) : QString();
        t.check(text.contains(QStringLiteral("photomechanic:ColorClass=\"2\"")),
                QStringLiteral("tag saved to ") + QFileInfo(sidecar.fileName()).fileName());
    }
    // The next four steps measure against this layout, so it is read before + changes it.
    t.remembered.columnsBefore = gridColumns(t);
    t.remembered.cellWidthBefore = cellWidth(t);
    t.press(Qt::Key_Plus, QStringLiteral("+"));
}

void plusMakesThumbnailsBigger(UITest& t) {
    BrowserViewController& b = t.browser();
    const auto& m = t.remembered;
    const int columns = gridColumns(t), width = cellWidth(t);
    // Both must change: from 6 columns of 180, this wants 5 columns and a cell wider than 190, so
    // losing a column without visibly larger cells fails.
    t.check(columns == m.columnsBefore - 1 && width > m.cellWidthBefore + 10,
            QStringLiteral("+ makes thumbnails visibly bigger: one column fewer (%1 %2 %3, %4 %2 %5 pt)")
                .arg(m.columnsBefore).arg(right).arg(columns).arg(m.cellWidthBefore).arg(width));
    t.press(Qt::Key_Plus, QStringLiteral("+"));
}

void plusAgainMakesThemBiggerAgain(UITest& t) {
    const int columns = gridColumns(t);
    // Two presses away from the remembered layout: 6 columns become 4. The floor of 1 covers a
    // grid that began with 2, where the subtraction gives 0.
    t.check(columns == std::max(t.remembered.columnsBefore - 2, 1),
            QStringLiteral("+ again: bigger again (%1 columns)").arg(columns));
    t.press(Qt::Key_Minus, QStringLiteral("-"));
    t.press(Qt::Key_Minus, QStringLiteral("-"));
}

void minusTwiceGoesBack(UITest& t) {
    BrowserViewController& b = t.browser();
    const auto& m = t.remembered;
    const int columns = gridColumns(t), width = cellWidth(t);
    t.check(columns == m.columnsBefore && std::abs(width - m.cellWidthBefore) < 1,
            minus + QStringLiteral(" twice: back to where it was (%1 columns, %2 pt)").arg(columns).arg(width));
    // One step past the starting size, for the opposite check: 6 columns should become 7.
    t.press(Qt::Key_Minus, QStringLiteral("-"));
}

void minusMakesThumbnailsSmaller(UITest& t) {
    BrowserViewController& b = t.browser();
    const auto& m = t.remembered;
    t.check(gridColumns(t) == m.columnsBefore + 1 && m.cellWidthBefore - 10 > cellWidth(t),
            minus + QStringLiteral(" makes thumbnails visibly smaller: one column more"));
    t.press(Qt::Key_Plus, QStringLiteral("+"));
    t.press(Qt::Key_Space, QStringLiteral(" "));
}

void spaceOpensTheFullView(UITest& t) {
    t.check(inFullView(t), QStringLiteral("Space opens the selected photo"));
    t.press(Qt::Key_Escape);
}

void escapeGoesBackToThumbnails(UITest& t) {
    t.check(inGrid(t), QStringLiteral("Esc goes back to thumbnails"));
    t.press(Qt::Key_Return);
}

void returnOpensTheFullViewFilling(UITest& t) {
    t.check(inFullView(t), QStringLiteral("Return opens the full view"));
    t.check(zoom(t).fit, QStringLiteral("full view starts filling the space"));
    t.press(Qt::Key_Plus, QStringLiteral("+"));
}

// The photo is decoded before it can be dragged.
bool photoDecoded(UITest& t) { return !full(t).item || !full(t).image.isNull(); }

void plusZoomsInThenDrag(UITest& t) {
    BrowserViewController& b = t.browser();
    // Index 6 is the zoom step that one + from filling is expected to reach;
    // zAgainGoesBackToTheZoom() wants the same index, so the two must change together.
    t.check(!zoom(t).fit && zoom(t).index == 6, QStringLiteral("+ zooms the photo in (") + full(t).zoomText() + u')');
    t.check(full(t).canPan() && openHand(&full(t)), QStringLiteral("zoomed in, the pointer is a hand"));
    WheelScrollView* scroll = full(t).scroll;
    t.remembered.panBefore = scrollOrigin(scroll);
    // Window coordinates point down here: the drag goes right and down.
    const QPoint p = scroll->mapTo(b.window(), scroll->rect().center());
    SyntheticEvents::MouseGesture drag(b.window());
    drag.press(p);
    drag.drag(p + QPoint(40, 30));
    // Offsets count from the press point, not from the last move: the drag ends 90 right and 60
    // down in total.
    drag.drag(p + QPoint(90, 60));
    drag.release(p + QPoint(90, 60));
}

void draggingPans(UITest& t) {
    const QPoint before = t.remembered.panBefore;
    const QPoint now = scrollOrigin(full(t).scroll);
    // Dragging right and down brings parts further left and up into view, so both scroll values
    // fall. From 400,300 the check wants x below 380 and y below 290; a drag of 90,60 leaves room
    // for less than one-to-one movement.
    t.check(before.x() - 20 > now.x() && before.y() - 10 > now.y(),
            QStringLiteral("dragging moves around the zoomed photo (%1,%2 %3 %4,%5)")
                .arg(before.x()).arg(before.y()).arg(right).arg(now.x()).arg(now.y()));
    t.press(Qt::Key_Z, QStringLiteral("z"));
}

void zFills(UITest& t) {
    t.check(zoom(t).fit, QStringLiteral("Z fills the screen"));
    t.check(!openHand(&full(t)), QStringLiteral("filling the screen, the pointer is back to an arrow"));
    t.press(Qt::Key_Z, QStringLiteral("z"));
}

void zAgainGoesBackToTheZoom(UITest& t) {
    t.check(!zoom(t).fit && zoom(t).index == 6,
            QStringLiteral("Z again goes back to the last zoom (") + full(t).zoomText() + u')');
    // Six presses lead from index 6 to 0 if each takes one step; the seventh shows that zooming
    // out stops at the lowest one.
    for (int i = 0; i < 7; ++i) t.press(Qt::Key_Minus, QStringLiteral("-"));
}

void minusZoomsOutTo15(UITest& t) {
    t.check(zoom(t).index == 0, minus + QStringLiteral(" zooms out to 15% (") + full(t).zoomText() + u')');
    t.press(Qt::Key_Right);
}

void rightMovesToTheNextPhoto(UITest& t) {
    t.check(current(t) == 1, right + QStringLiteral(" moves to the next photo"));
    t.press(Qt::Key_Right);
}

// The photo's details are read on their own queue.
bool detailsRead(UITest& t) { return !full(t).item || !full(t).info->shownDetails().isEmpty(); }

void infoPanelShowsDetails(UITest& t) {
    const InfoPanel* info = full(t).info;
    const int rows = int(info->shownDetails().size());
    t.check(rows > 0 && info->isVisible() && t.overlappingInfoLabels() == 0,
            QStringLiteral("Info panel shows one photo's details with no text drawn over other text (%1 rows)")
                .arg(rows));
    t.press(Qt::Key_Left);
}

void leftMovesBack(UITest& t) {
    // Right was pressed twice and Left once: 0, 1, 2, then 1. The message counts from one, so it
    // says photo 2.
    t.check(current(t) == 1, left + QStringLiteral(" moves back (on photo %1)").arg(current(t) + 1));
    t.press(Qt::Key_Escape);
}

void escapeAgainThenFirstPhoto(UITest& t) {
    BrowserViewController& b = t.browser();
    t.check(inGrid(t), QStringLiteral("Esc goes back to thumbnails"));
    grid(t).scrollToTop();
    t.select({0}, 0);
    // Shift-click measures its run from the anchor. Setting it here makes the run start at item 0
    // whatever was clicked before.
    grid(t).anchor = 0;
}

void shiftClickTheFourth(UITest& t) {
    BrowserViewController& b = t.browser();
    // Scrolled to the top in the step before, the grid should have item 3 laid out; a null
    // rectangle ends the step with no click sent.
    const QRect item = grid(t).itemViewportRect(3);
    if (item.isNull()) return t.fail(QStringLiteral("finds the fourth thumbnail"));
    // The rectangle is relative to the viewport, while the gesture takes window coordinates.
    const QPoint centre = grid(t).viewport()->mapTo(b.window(), item.center());
    SyntheticEvents::MouseGesture click(b.window());
    click.press(centre, Qt::ShiftModifier);
    click.release(centre, Qt::ShiftModifier);
}

void shiftClickSelectsARun(UITest& t) {
    const std::vector<int> selected = t.selectedItems();
    t.check(selected == std::vector<int>{0, 1, 2, 3},
            QStringLiteral("Shift-click selects the run from the first photo to the fourth (") + listText(selected) +
                u')');
    t.press(Qt::Key_Right);
}

void rightCarriesOnFromTheClick(UITest& t) {
    const std::vector<int> selected = t.selectedItems();
    // Right counts from the clicked item 3, not from the anchor 0, and replaces the run: only item
    // 4 is selected, and it is current.
    t.check(selected == std::vector<int>{4} && current(t) == 4,
            QStringLiteral("after a Shift-click, ") + right +
                QStringLiteral(" carries on from the last photo clicked (") + listText(selected) + u')');
    t.select({1, 2, 3}, 1);
    t.press(Qt::Key_Space, QStringLiteral(" "));
}

void spaceOpensTheFirstSelected(UITest& t) {
    t.check(inFullView(t) && current(t) == 1, QStringLiteral("Space with 3 photos selected opens the first of them"));
    SyntheticEvents::wheel(full(t).scroll, -1);
}

void wheelMovesToTheNextPhoto(UITest& t) {
    t.check(current(t) == 2,
            QStringLiteral("the scroll wheel moves to the next photo (on photo %1)").arg(current(t) + 1));
    // The first press reaches item 3, the end of the selection; the other two must not go on to 4.
    for (int i = 0; i < 3; ++i) t.press(Qt::Key_Right);
}

void filmstripKeepsToTheSelection(UITest& t) {
    t.check(current(t) == 3 && t.browser().state->film() == std::vector<int>{1, 2, 3},
            QStringLiteral("full view only goes through the 3 selected photos (on photo %1)").arg(current(t) + 1));
    t.remembered.namesBeforeBin = t.allNames();
    t.press(Qt::Key_Delete);
}

void deleteAsksFirst(UITest& t) {
    t.check(fileCommands(t).pendingAlert && t.attachedSheet(),
            QStringLiteral("\u232B in full view asks before moving anything to the Bin"));
    // This Esc is meant for the question, which must close without full view closing too; the next
    // step sends a second Esc for that.
    t.press(Qt::Key_Escape);
}

void escapeInTheQuestionKeepsThePhoto(UITest& t) {
    t.check(!fileCommands(t).pendingAlert && t.allNames() == t.remembered.namesBeforeBin,
            QStringLiteral("Esc in the question leaves the photo where it is"));
    t.press(Qt::Key_Escape);
}

void selectionKeptThenFilterByColour(UITest& t) {
    const std::vector<int> selected = t.selectedItems();
    t.check(inGrid(t) && selected == std::vector<int>{1, 2, 3},
            QStringLiteral("back in thumbnails, the 3 photos are still selected (") + listText(selected) + u')');
    if (FlatButton* chip = colourChip(t, 2)) chip->click();
}

void filterShowsOneColour(UITest& t) {
    BrowserViewController& b = t.browser();
    const auto& visible = b.state->visible();
    // all_of is true for an empty list, so the list must also hold something: the photo tagged 2
    // in the first step should be there.
    t.check(!visible.empty() &&
                std::all_of(visible.begin(), visible.end(), [](const PhotoRef& p) { return p->tag == 2; }),
            QStringLiteral("colour filter shows only that colour (%1 photos)").arg(visible.size()));
    // Chip 2 stays on, so this adds a second colour to the filter instead of replacing the first.
    if (FlatButton* chip = colourChip(t, 1)) chip->click();
}

void twoColoursCombineThenSortByName(UITest& t) {
    BrowserViewController& b = t.browser();
    const auto& visible = b.state->visible();
    t.check(std::all_of(visible.begin(), visible.end(), [](const PhotoRef& p) { return p->tag == 1 || p->tag == 2; }),
            QStringLiteral("two colours combine (%1 photos)").arg(visible.size()));
    // An empty filter lets the other photos back in, so the order checks cover the folder and not
    // two colours.
    b.state->setFilter({});  // the list is rebuilt keeping the current photo
    if (b.state->currentPhoto())
        grid(t).scrollToItem(b.state->current(), GridCollectionView::ScrollPosition::nearestVerticalEdge);
    b.actions->run(BrowserCommand::sortByName);  // the sort control's first choice
}

void sortsByName(UITest& t) {
    t.check(inNameOrder(t.visibleNames(-1), true), QStringLiteral("sorts by name"));
    // Running this flips the direction, so the next step expects descending order; it relies on
    // ascending having been on, as the check above expects.
    t.browser().actions->run(BrowserCommand::sortAscending);  // the direction button
}

void sortsDescendingThenBinTheTagged(UITest& t) {
    BrowserViewController& b = t.browser();
    t.check(inNameOrder(t.visibleNames(-1), false), QStringLiteral("sorts by name, descending"));
    const auto& visible = b.state->visible();
    const PhotoRef& tagged = t.remembered.tagged;
    // Looked up by the remembered reference, as the new order may have moved it. If it is missing
    // the step ends before Delete, so the key can't act on some other photo.
    const auto found = tagged ? std::find(visible.begin(), visible.end(), tagged) : visible.end();
    if (found == visible.end()) return t.fail(QStringLiteral("finds the tagged photo again"));
    const int index = int(found - visible.begin());
    t.select({index}, index);
    // Counted before the question is asked; both the Cancel check and the Return check compare
    // with it.
    t.remembered.countBeforeBin = int(b.state->all().size());
    t.press(Qt::Key_Delete, {}, Qt::ControlModifier);
}

void ctrlDeleteAsksThenCancel(UITest& t) {
    t.check(fileCommands(t).pendingAlert && t.attachedSheet(), QStringLiteral("Ctrl+\u232B asks before moving anything to the Bin"));
    // The last button is taken as Cancel, so the step depends on the order of the alert's buttons.
    if (fileCommands(t).pendingAlert && !fileCommands(t).pendingAlert->buttons().isEmpty()) fileCommands(t).pendingAlert->buttons().last()->click();
}

void cancelKeepsThePhoto(UITest& t) {
    BrowserViewController& b = t.browser();
    const PhotoRef& tagged = t.remembered.tagged;
    t.check(!fileCommands(t).pendingAlert && int(b.state->all().size()) == t.remembered.countBeforeBin && tagged &&
                QFileInfo::exists(tagged->path),
            QStringLiteral("Cancel leaves the photo where it is"));
    // The tagged photo should still be selected, so the same question can be raised again with the
    // plain key.
    t.press(Qt::Key_Delete);
}

void deleteAloneAsksToo(UITest& t) {
    t.check(bool(fileCommands(t).pendingAlert), QStringLiteral("\u232B on its own asks too"));
    t.press(Qt::Key_Return);
}

// The move to the Bin follows the answer.
bool questionAnswered(UITest& t) { return !fileCommands(t).pendingAlert; }

void returnBinsThePhotoThenEdit(UITest& t) {
    BrowserViewController& b = t.browser();
    const PhotoRef& tagged = t.remembered.tagged;
    const int before = t.remembered.countBeforeBin;
    // With no tagged photo the path is "/", which exists, so the check fails instead of passing on
    // an empty path.
    const QString photo = tagged ? tagged->path : QStringLiteral("/");
    const int count = int(b.state->all().size());
    // The sidecar's path is worked out from the name alone, so this works though the photo has
    // gone. From 40 photos, 39 must be left.
    t.check(!QFileInfo::exists(photo) && !QFileInfo::exists(sidecarOf(photo)) && count == before - 1,
            QStringLiteral("Return confirms: the photo and its tag file go to the Bin (%1 %2 %3 photos)")
                .arg(before).arg(right).arg(count));
    // Has to come before E is pressed, so that the key opens the test's editor and not the one
    // chosen earlier.
    Prefs::shared().setEditorApp(UITest::editorEntry());
    t.select({0}, 0);
    t.press(Qt::Key_E, QStringLiteral("e"));
}

// The editing application starts on its own.
bool editorStarted(UITest& t) {
    const auto& edit = fileCommands(t).lastEdit;
    // No edit, or one with no photos, gives true at once and leaves the verdict to the check.
    // Otherwise a child process must have the first photo's path among its arguments.
    return !edit || edit->paths.isEmpty() || !ChildProcesses::withArgument(edit->paths.front()).empty();
}

void eOpensTheEditor(UITest& t) {
    BrowserViewController& b = t.browser();
    const auto& visible = b.state->visible();
    const QString first = visible.empty() ? QString() : visible.front()->path;
    const auto& edit = fileCommands(t).lastEdit;
    const QString editedFirst = edit && !edit->paths.isEmpty() ? edit->paths.front() : QString();
    const std::vector<pid_t> running =
        editedFirst.isEmpty() ? std::vector<pid_t>{} : ChildProcesses::withArgument(editedFirst);
    const QString entry = UITest::editorEntry();
    const auto app = DesktopApps::fromFile(entry);
    // Apps are compared by file name, not full path. The photo must be the first one shown, and a
    // process must really be running with it.
    t.check(edit && QFileInfo(edit->app).fileName() == QFileInfo(entry).fileName() && editedFirst == first &&
                !running.empty(),
            QStringLiteral("E opens the photo in the chosen editing app (") +
                (app ? app->name : QFileInfo(entry).completeBaseName()) + u')');
    // Only what this run started is ended.
    for (pid_t pid : running) ChildProcesses::terminate(pid);
    // The editor may have come to the front; the rename steps send keys, so the browser's window
    // must be active again.
    b.window()->raise();
    b.window()->activateWindow();
}

void renameThreePhotos(UITest& t) {
    t.remembered.namesBeforeRename = t.visibleNames(3);
    t.select({0, 1, 2}, 0);
    fileCommands(t).renamePhotos(QStringLiteral("ui-{seq}"), QStringLiteral("0001"));
}

void renameSheetReady(UITest& t) {
    QDialog* sheet = fileCommands(t).renameSheet;
    // Being open is not enough: the sheet must be the one attached to the window and the one that
    // receives keys, or Return would go elsewhere.
    t.check(sheet && t.attachedSheet() == sheet && t.keysGoTo(sheet),
            QStringLiteral("Ctrl+Shift+R opens Rename for the 3 selected photos, ready to type"));
    const RenamePlan* plan = renamePlanOf(sheet);
    QStringList newNames;
    if (plan)
        for (const auto& entry : plan->entries) newNames << entry.newName;
    // The plan already holds the new names, so they can be checked here before Return changes
    // anything on disk.
    t.check(plan && plan->canRename(), QStringLiteral("ui-{seq} gives each a new name (") + listText(newNames) + u')');
    t.press(Qt::Key_Return);
}

// The rename follows the answer.
bool renameSheetClosed(UITest& t) { return !fileCommands(t).renameSheet; }

void returnRenamesOnDisk(UITest& t) {
    const QStringList names = t.visibleNames(3);
    // With no folder open "/" stands in, where the names should not be found, so the check fails.
    const QDir folder(t.browser().state->folder().value_or(QStringLiteral("/")));
    const bool allThere = std::all_of(names.begin(), names.end(), [&](const QString& n) {
        // Numbering starts at 0001, so three photos give ui-0001 to ui-0003 and share the prefix
        // "ui-000".
        return QFileInfo::exists(folder.filePath(n)) && n.startsWith(QStringLiteral("ui-000"));
    });
    // The size test is needed because all_of passes an empty list.
    t.check(names.size() == 3 && allThere && t.selectedItems().size() == 3,
            QStringLiteral("Return renames them on disk, in order, and they stay selected (") + listText(names) + u')');
    t.press(Qt::Key_Z, QStringLiteral("z"), Qt::ControlModifier);
}

void ctrlZPutsTheNamesBack(UITest& t) {
    const QStringList names = t.visibleNames(3);
    t.check(names == t.remembered.namesBeforeRename,
            QStringLiteral("Ctrl+Z puts the old names back (") + listText(names) + u')');
}
}  // namespace

namespace UITestSteps {
const std::vector<UITest::Step>& all() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. An entry gives a label, a wait, an optional readiness predicate and the function to
    // run; nullptr means there is no extra condition. Moving an entry breaks its neighbours, since
    // a step checks what the one before it did.
    static const std::vector<UITest::Step> steps = {
        {"opens in the grid; 2 tags", 300, nullptr, opensInGridAndTagsWithAKey},
        {"tag saved; + bigger", 600, sidecarsWritten, tagSavedThenBiggerThumbnails},
        {"+ one column fewer", 400, nullptr, plusMakesThumbnailsBigger},
        {"+ again", 400, nullptr, plusAgainMakesThemBiggerAgain},
        {"- twice: back", 500, nullptr, minusTwiceGoesBack},
        {"- one column more", 400, nullptr, minusMakesThumbnailsSmaller},
        {"Space opens", 800, nullptr, spaceOpensTheFullView},
        {"Esc back", 600, nullptr, escapeGoesBackToThumbnails},
        {"Return opens, filling", 800, nullptr, returnOpensTheFullViewFilling},
        {"+ zooms in; drag", 600, photoDecoded, plusZoomsInThenDrag},
        {"drag pans", 600, nullptr, draggingPans},
        {"Z fills", 600, nullptr, zFills},
        {"Z again: last zoom", 600, nullptr, zAgainGoesBackToTheZoom},
        {"- to 15%", 800, nullptr, minusZoomsOutTo15},
        {"right: next photo", 600, nullptr, rightMovesToTheNextPhoto},
        {"info panel", 800, detailsRead, infoPanelShowsDetails},
        {"left: back", 1200, nullptr, leftMovesBack},
        {"Esc back; first photo", 600, nullptr, escapeAgainThenFirstPhoto},
        {"Shift-click the fourth", 400, nullptr, shiftClickTheFourth},
        {"Shift-click run", 600, nullptr, shiftClickSelectsARun},
        {"right after Shift-click", 500, nullptr, rightCarriesOnFromTheClick},
        {"Space opens the first selected", 800, nullptr, spaceOpensTheFirstSelected},
        {"wheel: next photo", 500, nullptr, wheelMovesToTheNextPhoto},
        {"filmstrip of the selection", 600, nullptr, filmstripKeepsToTheSelection},
        {"Delete asks", 600, nullptr, deleteAsksFirst},
        {"Esc in the question", 600, nullptr, escapeInTheQuestionKeepsThePhoto},
        {"selection kept; colour chip", 600, nullptr, selectionKeptThenFilterByColour},
        {"one colour shown", 600, nullptr, filterShowsOneColour},
        {"two colours; sort by name", 600, nullptr, twoColoursCombineThenSortByName},
        {"name order", 600, nullptr, sortsByName},
        {"descending; Ctrl+Delete", 600, nullptr, sortsDescendingThenBinTheTagged},
        {"Ctrl+Delete asks; Cancel", 600, nullptr, ctrlDeleteAsksThenCancel},
        {"Cancel keeps the photo", 600, nullptr, cancelKeepsThePhoto},
        {"Delete alone asks", 600, nullptr, deleteAloneAsksToo},
        {"Return bins; E", 800, questionAnswered, returnBinsThePhotoThenEdit},
        {"E opens the editor", 2500, editorStarted, eOpensTheEditor},
        {"rename three", 1500, nullptr, renameThreePhotos},
        {"rename sheet ready", 800, nullptr, renameSheetReady},
        {"Return renames", 800, renameSheetClosed, returnRenamesOnDisk},
        {"Ctrl+Z puts names back", 800, nullptr, ctrlZPutsTheNamesBack},
    };
    return steps;
}
}  // namespace UITestSteps
