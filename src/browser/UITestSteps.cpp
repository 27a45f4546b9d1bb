// The steps of the UI test, in order: each waits, checks what the previous steps did, and
// then acts, through events where a user would press or click, directly where a user's
// action has no event (a chip's click, the sort control, the rename command's fields).
#include "browser/BrowserViewController.h"
#include "browser/FullView.h"
#include "controls/GridCollectionView.h"
#include "browser/InfoPanel.h"
#include "browser/RenameSheet.h"
#include "browser/SyntheticEvents.h"
#include "browser/UITest.h"
#include "browser/WheelScrollView.h"
#include "controls/FlatButton.h"
#include "controls/SegmentedControl.h"
#include "library/Prefs.h"
#include "library/Sorter.h"
#include "library/XMPStore.h"
#include "platform/ChildProcesses.h"
#include "platform/DesktopApps.h"
#include "fileops/RenamePlan.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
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
    // The quotes show where a name begins and ends, even when it holds spaces or commas.
    for (const QString& n : names) parts << u'"' + n + u'"';
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// The sidecar beside a photo: its last extension replaced by "xmp".
QString sidecarOf(const QString& photo) {
    const QFileInfo info(photo);
    // Section 0 to -2 is everything before the last dot: "a.b.jpg" gives "a.b", and so "a.b.xmp".
    // A name without a dot would give nothing that way, so it is used whole.
    const QString base = info.fileName().contains(u'.') ? info.fileName().section(u'.', 0, -2) : info.fileName();
    return info.dir().filePath(base + QStringLiteral(".xmp"));
}

// Unchanged by a stable sort in the file manager's name order, ascending or descending.
bool inNameOrder(const QStringList& names, bool ascending) {
    // Names that compare equal keep their places in a stable sort, so ties in either order do not
    // count as a wrong order. The descending case needs its own comparison; reversing an ascending
    // result would also reverse the ties.
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [ascending](const QString& a, const QString& b) {
        const int c = naturalCompare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    return sorted == names;
}

// The bounds origin of a scroll view's visible area.
QPoint scrollOrigin(const WheelScrollView* scroll) {
    // The scroll bar values are the offset of the content, so they fall when the content is
    // dragged right or down.
    return {scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value()};
}

bool openHand(const FullView* full) { return full->canvas->cursor().shape() == Qt::OpenHandCursor; }

// The plan of an open rename sheet; none while this build has no rename sheet.
const RenamePlan* renamePlanOf(const QDialog* sheet) {
    // The cast gives null for a null pointer as well as for another kind of dialog. The returned
    // plan is a reference into the sheet, so it must be read before the sheet is destroyed.
    const auto* rename = qobject_cast<const RenameSheet*>(sheet);
    return rename ? &rename->plan() : nullptr;
}
}  // namespace

void UITest::press(int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    // The key goes to the browser's window even while a sheet is open, so the steps that answer a
    // question or a sheet use this same call.
    SyntheticEvents::pressKey(b->window(), Qt::Key(key), text, modifiers);
}

// Sets the selection and the current photo directly, as a program would.
void UITest::select(const std::vector<int>& items, int current) {
    b->state->setSelection(items);
    b->state->setCurrent(current);
}

QStringList UITest::visibleNames(int first) const {
    QStringList names;
    // A negative count asks for the whole list. With a positive one the result is shorter when
    // fewer photos are listed, so callers that need exactly three compare the size or the whole
    // list.
    for (const auto& p : b->state->visible()) {
        if (first >= 0 && names.size() >= first) break;
        names << p->name;
    }
    return names;
}

QStringList UITest::allNames() const {
    QStringList names;
    // The whole folder, not just what the filter shows, so a comparison before and after notices a
    // photo that has gone from the folder's list.
    for (const auto& p : b->state->all()) names << p->name;
    return names;
}

std::vector<int> UITest::selectedItems() const {
    std::vector<int> items = b->grid->selectedItems();
    // Sorted so that the steps can compare with a literal list such as {1, 2, 3}, whatever order
    // the grid reports.
    std::sort(items.begin(), items.end());
    return items;
}

// A sheet on the browser's window: a shown dialog of it, modal for that window only.
QDialog* UITest::attachedSheet() const {
    for (QDialog* d : b->window()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isVisible() && d->windowModality() == Qt::WindowModal) return d;
    return nullptr;
}

// The window that key presses go to now is `widget`'s.
bool UITest::keysGoTo(const QWidget* widget) const {
    if (!widget) return false;
    // An application-modal or window-modal dialog takes the keys ahead of the active window, so it
    // is asked for first. With neither there is no window, and the comparison below is false.
    QWidget* top = QApplication::activeModalWidget();
    if (!top) top = QApplication::activeWindow();
    return top == widget->window();
}

// Visible texts of the information panel whose frames overlap another's.
int UITest::overlappingInfoLabels() const {
    const InfoPanel* info = b->full->info;
    // Labels may sit in nested widgets, so their frames are all mapped into the panel's
    // coordinates before they are compared. Hidden and empty labels are left out, as they draw no
    // text.
    std::vector<QRect> frames;
    for (const QLabel* label : info->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            frames.push_back(QRect(label->mapTo(info, QPoint(0, 0)), label->size()));
    int overlapping = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = 0; j < frames.size(); ++j)
            if (i != j && frames[i].intersects(frames[j])) {
                // Labels are counted, not pairs: two labels over each other give 2. Leaving the
                // inner loop here counts a label once even when it meets several others.
                ++overlapping;
                break;
            }
    return overlapping;
}

// Builds the whole script before the first step runs. A step's run function first checks the
// outcome of the step before it and then acts for the next one, so steps cannot be reordered or
// removed alone. The small lambdas below are copied into the steps with [=, this], because these
// locals are gone by the time a step runs; values that pass between steps live in members instead.
std::vector<UITest::Step> UITest::steps() {
    const auto grid = [this] { return b->state->mode() == ViewMode::grid; };
    const auto fullMode = [this] { return b->state->mode() == ViewMode::full; };
    const auto current = [this] { return b->state->current(); };
    const auto zoom = [this] { return b->full->zoom(); };
    const QString minus = QStringLiteral("\u2212");
    const QString right = QStringLiteral("\u2192");
    const QString left = QStringLiteral("\u2190");

    return {
        // 1
        {300, {}, [=, this] {
             // Read when the step runs, not when the list is built, so it counts the photos the
             // browser has opened by then.
             const int n = int(b->state->visible().size());
             check(grid() && n > 0, QStringLiteral("opens in thumbnail view with %1 photos").arg(n));
             // Kept for the rest of the run: this photo gets the tag, proves the colour filter and
             // is later moved to the Bin. It stays null in an empty folder, and the later steps
             // test for that.
             tagged = n > 0 ? b->state->visible().front() : nullptr;
             b->grid->scrollToTop();
             select({0}, 0);
             press(Qt::Key_2, QStringLiteral("2"));
         }},
        // 2: the sidecar is written on its own queue
        {600, [] { XMPStore::drain(); return true; }, [=, this] {
             // This looks at the tag in memory; the check that follows looks for the same tag in
             // the file on disk.
             check(tagged && tagged->tag == 2, QStringLiteral("key 2 tags the selected photo"));
             if (tagged) {
                 QFile sidecar(sidecarOf(tagged->path));
                 // A sidecar that cannot be opened reads as empty text, so the check fails instead
                 // of the step breaking off.
                 const QString text = sidecar.open(QIODevice::ReadOnly) ? QString::fromUtf8(sidecar.readAll()) : QString();
                 check(text.contains(QStringLiteral("photomechanic:ColorClass=\"2\"")),
                       QStringLiteral("tag saved to ") + QFileInfo(sidecar.fileName()).fileName());
             }
             // The starting grid size, taken before the first + and used as the reference by steps
             // 3 to 6.
             columnsBefore = b->gridColumns();
             cellWidthBefore = b->gridCellSize().width();
             press(Qt::Key_Plus, QStringLiteral("+"));
         }},
        // 3
        {400, {}, [=, this] {
             const int columns = b->gridColumns(), width = b->gridCellSize().width();
             // Both the column count and the cell width are tested, since a column fewer should
             // also leave each cell clearly wider. From 6 columns this expects 5.
             check(columns == columnsBefore - 1 && width > cellWidthBefore + 10,
                   QStringLiteral("+ makes thumbnails visibly bigger: one column fewer (%1 %2 %3, %4 %2 %5 pt)")
                       .arg(columnsBefore).arg(right).arg(columns).arg(cellWidthBefore).arg(width));
             press(Qt::Key_Plus, QStringLiteral("+"));
         }},
        // 4
        {400, {}, [=, this] {
             const int columns = b->gridColumns();
             // The grid cannot go below one column: starting from 6 this expects 4, starting from
             // 2 it expects 1.
             check(columns == std::max(columnsBefore - 2, 1),
                   QStringLiteral("+ again: bigger again (%1 columns)").arg(columns));
             // Two presses undo the two + presses of steps 2 and 3.
             press(Qt::Key_Minus, QStringLiteral("-"));
             press(Qt::Key_Minus, QStringLiteral("-"));
         }},
        // 5
        {500, {}, [=, this] {
             const int columns = b->gridColumns(), width = b->gridCellSize().width();
             // Both widths are whole numbers here, so a difference below 1 means they are equal.
             check(columns == columnsBefore && std::abs(width - cellWidthBefore) < 1,
                   minus + QStringLiteral(" twice: back to where it was (%1 columns, %2 pt)").arg(columns).arg(width));
             press(Qt::Key_Minus, QStringLiteral("-"));
         }},
        // 6
        {400, {}, [=, this] {
             check(b->gridColumns() == columnsBefore + 1 && cellWidthBefore - 10 > b->gridCellSize().width(),
                   minus + QStringLiteral(" makes thumbnails visibly smaller: one column more"));
             // Brings the columns back to the starting count before Space leaves the grid.
             press(Qt::Key_Plus, QStringLiteral("+"));
             press(Qt::Key_Space, QStringLiteral(" "));
         }},
        // 7
        {800, {}, [=, this] {
             check(fullMode(), QStringLiteral("Space opens the selected photo"));
             press(Qt::Key_Escape);
         }},
        // 8
        {600, {}, [=, this] {
             check(grid(), QStringLiteral("Esc goes back to thumbnails"));
             // The same photo is opened again with the other key, so Space and Return are both
             // covered.
             press(Qt::Key_Return);
         }},
        // 9
        {800, {}, [=, this] {
             check(fullMode(), QStringLiteral("Return opens the full view"));
             check(zoom().fit, QStringLiteral("full view starts filling the space"));
             // The first zoom away from the fitted view; the next step expects it to land on zoom
             // index 6.
             press(Qt::Key_Plus, QStringLiteral("+"));
         }},
        // 10: the photo is decoded before it can be dragged
        {600, [this] { return !b->full->item || !b->full->image.isNull(); }, [=, this] {
             // The zoom text is only part of the message; the check itself rests on the fit flag
             // and the index.
             check(!zoom().fit && zoom().index == 6,
                   QStringLiteral("+ zooms the photo in (") + b->full->zoomText() + u')');
             check(b->full->canPan() && openHand(b->full), QStringLiteral("zoomed in, the pointer is a hand"));
             WheelScrollView* scroll = b->full->scroll;
             // Taken just before the drag, as step 11 measures the movement from here.
             panBefore = scrollOrigin(scroll);
             // Window coordinates point down here: the drag goes right and down.
             const QPoint p = scroll->mapTo(b->window(), scroll->rect().center());
             // The drag is given in two moves, 40,30 and then 90,60 from the start, and the
             // release repeats the last point so that it adds no movement of its own.
             SyntheticEvents::MouseGesture drag(b->window());
             drag.press(p);
             drag.drag(p + QPoint(40, 30));
             drag.drag(p + QPoint(90, 60));
             drag.release(p + QPoint(90, 60));
         }},
        // 11
        {600, {}, [=, this] {
             const QPoint now = scrollOrigin(b->full->scroll);
             // Dragging right and down lowers both offsets. The drag covers 90 and 60, while only
             // more than 20 and 10 are asked for, so the check proves direction and a clear
             // movement, not the exact distance.
             check(panBefore.x() - 20 > now.x() && panBefore.y() - 10 > now.y(),
                   QStringLiteral("dragging moves around the zoomed photo (%1,%2 %3 %4,%5)")
                       .arg(panBefore.x()).arg(panBefore.y()).arg(right).arg(now.x()).arg(now.y()));
             press(Qt::Key_Z, QStringLiteral("z"));
         }},
        // 12
        {600, {}, [=, this] {
             check(zoom().fit, QStringLiteral("Z fills the screen"));
             check(!openHand(b->full), QStringLiteral("filling the screen, the pointer is back to an arrow"));
             // Z is pressed a second time from the fitted view, to see whether the earlier zoom is
             // remembered.
             press(Qt::Key_Z, QStringLiteral("z"));
         }},
        // 13
        {600, {}, [=, this] {
             // Index 6 is the zoom reached by + in step 9, so Z has to restore that and not a
             // default.
             check(!zoom().fit && zoom().index == 6,
                   QStringLiteral("Z again goes back to the last zoom (") + b->full->zoomText() + u')');
             // From index 6, six single steps reach index 0; the seventh press shows that the zoom
             // stays there.
             for (int i = 0; i < 7; ++i) press(Qt::Key_Minus, QStringLiteral("-"));
         }},
        // 14
        {800, {}, [=, this] {
             check(zoom().index == 0, minus + QStringLiteral(" zooms out to 15% (") + b->full->zoomText() + u')');
             press(Qt::Key_Right);
         }},
        // 15
        {600, {}, [=, this] {
             // Step 1 made photo 0 current and no step since has moved on, so one press leads to
             // 1.
             check(current() == 1, right + QStringLiteral(" moves to the next photo"));
             press(Qt::Key_Right);
         }},
        // 16: the photo's details are read on their own queue
        {800, [this] { return !b->full->item || !b->full->info->shownDetails().isEmpty(); }, [=, this] {
             const InfoPanel* info = b->full->info;
             // The rows are counted from what the panel shows, after the wait for the details;
             // zero rows fail the check.
             const int rows = int(info->shownDetails().size());
             check(rows > 0 && info->isVisible() && overlappingInfoLabels() == 0,
                   QStringLiteral("Info panel shows one photo's details with no text drawn over other text (%1 rows)")
                       .arg(rows));
             press(Qt::Key_Left);
         }},
        // 17
        {1200, {}, [=, this] {
             // Right in step 15 went from 1 to 2, so Left has to come back to 1.
             check(current() == 1, left + QStringLiteral(" moves back (on photo %1)").arg(current() + 1));
             press(Qt::Key_Escape);
         }},
        // 18
        {600, {}, [=, this] {
             check(grid(), QStringLiteral("Esc goes back to thumbnails"));
             b->grid->scrollToTop();
             // The full view left photo 1 current, so the selection is put back to the first
             // photo.
             select({0}, 0);
             // Setting the selection directly is not a click, so the anchor from which a
             // Shift-click extends is set by hand.
             b->grid->anchor = 0;
         }},
        // 19
        {400, {}, [=, this] {
             const QRect item = b->grid->itemViewportRect(3);
             // A null rectangle gives no place to click. The failure is counted and only this
             // step's click is skipped; the run goes on.
             if (item.isNull()) return fail(QStringLiteral("finds the fourth thumbnail"));
             // The item's rectangle is in viewport coordinates, while the gesture takes positions
             // in the window.
             const QPoint centre = b->grid->viewport()->mapTo(b->window(), item.center());
             SyntheticEvents::MouseGesture click(b->window());
             click.press(centre, Qt::ShiftModifier);
             click.release(centre, Qt::ShiftModifier);
         }},
        // 20
        {600, {}, [=, this] {
             const std::vector<int> selected = selectedItems();
             // From the anchor 0 to the clicked item 3, with both ends included.
             check(selected == std::vector<int>{0, 1, 2, 3},
                   QStringLiteral("Shift-click selects the run from the first photo to the fourth (") +
                       listText(selected) + u')');
             press(Qt::Key_Right);
         }},
        // 21
        {500, {}, [=, this] {
             const std::vector<int> selected = selectedItems();
             // The last click was on item 3, so Right goes to 4 and the run of four is replaced by
             // that single photo.
             check(selected == std::vector<int>{4} && current() == 4,
                   QStringLiteral("after a Shift-click, ") + right +
                       QStringLiteral(" carries on from the last photo clicked (") + listText(selected) + u')');
             // Three photos in the middle of the list, so that going past either end of the
             // selection would show up as index 0 or 4.
             select({1, 2, 3}, 1);
             press(Qt::Key_Space, QStringLiteral(" "));
         }},
        // 22
        {800, {}, [=, this] {
             check(fullMode() && current() == 1, QStringLiteral("Space with 3 photos selected opens the first of them"));
             // One wheel step of -1 is expected to move forward, from photo 1 to photo 2.
             SyntheticEvents::wheel(b->full->scroll, -1);
         }},
        // 23
        {500, {}, [=, this] {
             check(current() == 2,
                   QStringLiteral("the scroll wheel moves to the next photo (on photo %1)").arg(current() + 1));
             // One press more than enough on purpose: from 2 the first reaches 3, the last of the
             // selection, and the others must stay there. Without the limit the photo would be 5.
             for (int i = 0; i < 3; ++i) press(Qt::Key_Right);
         }},
        // 24
        {600, {}, [=, this] {
             check(current() == 3 && b->state->film() == std::vector<int>{1, 2, 3},
                   QStringLiteral("full view only goes through the 3 selected photos (on photo %1)").arg(current() + 1));
             // The names of the whole folder before the question, compared in step 26 to show that
             // nothing was moved.
             namesBeforeBin = allNames();
             press(Qt::Key_Delete);
         }},
        // 25
        {600, {}, [=, this] {
             // The pending question has to exist and also be a visible dialog that is modal for
             // this window.
             check(b->pendingAlert && attachedSheet(), QStringLiteral("\u232B in full view asks before moving anything to the Bin"));
             press(Qt::Key_Escape);
         }},
        // 26
        {600, {}, [=, this] {
             // The question must be gone as well as the names unchanged, since the next Esc is
             // meant for the full view.
             check(!b->pendingAlert && allNames() == namesBeforeBin,
                   QStringLiteral("Esc in the question leaves the photo where it is"));
             press(Qt::Key_Escape);
         }},
        // 27
        {600, {}, [=, this] {
             const std::vector<int> selected = selectedItems();
             check(grid() && selected == std::vector<int>{1, 2, 3},
                   QStringLiteral("back in thumbnails, the 3 photos are still selected (") + listText(selected) + u')');
             // The second chip stands for tag 2, as the next step checks; the first chip, clicked
             // there, adds tag 1.
             if (b->chips.size() > 1) b->chips[1]->click();
         }},
        // 28
        {600, {}, [=, this] {
             const auto& visible = b->state->visible();
             // all_of is true for an empty list, so the list must also hold something. The photo
             // tagged in step 1 provides at least that one.
             check(!visible.empty() && std::all_of(visible.begin(), visible.end(), [](const PhotoRef& p) { return p->tag == 2; }),
                   QStringLiteral("colour filter shows only that colour (%1 photos)").arg(visible.size()));
             if (!b->chips.isEmpty()) b->chips[0]->click();
         }},
        // 29
        {600, {}, [=, this] {
             const auto& visible = b->state->visible();
             check(std::all_of(visible.begin(), visible.end(), [](const PhotoRef& p) { return p->tag == 1 || p->tag == 2; }),
                   QStringLiteral("two colours combine (%1 photos)").arg(visible.size()));
             // The filter is cleared before sorting, so that the order checks cover the whole
             // folder.
             b->state->setFilter({});  // the list is rebuilt keeping the current photo
             b->scrollToCurrent();
             // The segment is set from code and the handler called directly after it, in place of
             // a user's click on the control.
             b->sortControl->setSelectedSegment(0);
             b->sortChanged();
         }},
        // 30
        {600, {}, [=, this] {
             // -1 asks for the names of the whole visible list, so the order is checked from end
             // to end.
             check(inNameOrder(visibleNames(-1), true), QStringLiteral("sorts by name"));
             b->flipSort();
         }},
        // 31
        {600, {}, [=, this] {
             check(inNameOrder(visibleNames(-1), false), QStringLiteral("sorts by name, descending"));
             const auto& visible = b->state->visible();
             // Sorting has moved the photo, so its index is looked up anew. This photo is used
             // because step 2 showed that it has a sidecar, which lets step 35 check both files.
             const auto found = tagged ? std::find(visible.begin(), visible.end(), tagged) : visible.end();
             if (found == visible.end()) return fail(QStringLiteral("finds the tagged photo again"));
             const int index = int(found - visible.begin());
             select({index}, index);
             // The reference for steps 33 and 35: unchanged after Cancel, one fewer after the
             // move.
             countBeforeBin = int(b->state->all().size());
             press(Qt::Key_Delete, {}, Qt::ControlModifier);
         }},
        // 32
        {600, {}, [=, this] {
             check(b->pendingAlert && attachedSheet(), QStringLiteral("Ctrl+\u232B asks before moving anything to the Bin"));
             // The last button is taken as Cancel; the next step's check depends on that.
             if (b->pendingAlert && !b->pendingAlert->buttons().isEmpty()) b->pendingAlert->buttons().last()->click();
         }},
        // 33
        {600, {}, [=, this] {
             // The list and the disk are both checked: the count is as before and the file still
             // exists at its path.
             check(!b->pendingAlert && int(b->state->all().size()) == countBeforeBin && tagged &&
                       QFileInfo::exists(tagged->path),
                   QStringLiteral("Cancel leaves the photo where it is"));
             press(Qt::Key_Delete);
         }},
        // 34
        {600, {}, [=, this] {
             check(bool(b->pendingAlert), QStringLiteral("\u232B on its own asks too"));
             // Return answers with the question's default button, and step 35 expects that to be
             // the one that confirms.
             press(Qt::Key_Return);
         }},
        // 35: the move to the Bin follows the answer
        {800, [this] { return !b->pendingAlert; }, [=, this] {
             // Without a tagged photo the path is "/", which exists, so the check below fails
             // instead of passing on an empty name.
             const QString photo = tagged ? tagged->path : QStringLiteral("/");
             const int count = int(b->state->all().size());
             check(!QFileInfo::exists(photo) && !QFileInfo::exists(sidecarOf(photo)) && count == countBeforeBin - 1,
                   QStringLiteral("Return confirms: the photo and its tag file go to the Bin (%1 %2 %3 photos)")
                       .arg(countBeforeBin).arg(right).arg(count));
             // The setting has to be in place before E is pressed, as that key opens the photo in
             // the chosen application.
             Prefs::shared().setEditorApp(editorEntry());
             select({0}, 0);
             press(Qt::Key_E, QStringLiteral("e"));
         }},
        // 36: the editing application starts on its own
        {2500, [this] { return !b->lastEdit || b->lastEdit->paths.isEmpty() ||
                               !ChildProcesses::withArgument(b->lastEdit->paths.front()).empty(); },
         [=, this] {
             const auto& visible = b->state->visible();
             const QString first = visible.empty() ? QString() : visible.front()->path;
             const auto& edit = b->lastEdit;
             const QString editedFirst = edit && !edit->paths.isEmpty() ? edit->paths.front() : QString();
             // Processes are found by the photo's path among their arguments. An empty path is
             // never searched for, so no unrelated process can end up in the list that is
             // terminated below.
             const std::vector<pid_t> running =
                 editedFirst.isEmpty() ? std::vector<pid_t>{} : ChildProcesses::withArgument(editedFirst);
             const auto app = DesktopApps::fromFile(editorEntry());
             // Four things must hold: an edit was recorded, its application has the entry's file
             // name, its first path is the first visible photo, and a process with that path is
             // running.
             check(edit && QFileInfo(edit->app).fileName() == QFileInfo(editorEntry()).fileName() &&
                       editedFirst == first && !running.empty(),
                   QStringLiteral("E opens the photo in the chosen editing app (") +
                       (app ? app->name : QFileInfo(editorEntry()).completeBaseName()) + u')');
             // Only what this run started is ended.
             for (pid_t pid : running) ChildProcesses::terminate(pid);
             // The editing application may have taken the active window, and the next steps need
             // key presses to reach the browser again.
             b->window()->raise();
             b->window()->activateWindow();
         }},
        // 37
        {1500, {}, [=, this] {
             // The first three names, in the current order; step 40 expects exactly these again
             // after the undo.
             namesBeforeRename = visibleNames(3);
             select({0, 1, 2}, 0);
             // The command is called with its two fields filled in: the pattern and the number to
             // start from, with its four digits.
             b->renamePhotos(QStringLiteral("ui-{seq}"), QStringLiteral("0001"));
         }},
        // 38
        {800, {}, [=, this] {
             QDialog* sheet = b->renameSheet;
             // Ready to type means that the window taking the keys is the sheet's own, not the
             // browser window behind it.
             check(sheet && attachedSheet() == sheet && keysGoTo(sheet),
                   QStringLiteral("Ctrl+Shift+R opens Rename for the 3 selected photos, ready to type"));
             // Null when the dialog is missing or is no rename sheet; the names then stay empty
             // and the check below fails.
             const RenamePlan* plan = renamePlanOf(sheet);
             QStringList newNames;
             if (plan)
                 for (const auto& entry : plan->entries) newNames << entry.newName;
             check(plan && plan->canRename(),
                   QStringLiteral("ui-{seq} gives each a new name (") + listText(newNames) + u')');
             press(Qt::Key_Return);
         }},
        // 39: the rename follows the answer
        {800, [this] { return !b->renameSheet; }, [=, this] {
             const QStringList names = visibleNames(3);
             // Names are relative to the open folder. Without a folder "/" is used, where the
             // renamed files are not expected, so the check fails.
             const QDir folder(b->state->folder().value_or(QStringLiteral("/")));
             const bool allThere = std::all_of(names.begin(), names.end(), [&](const QString& n) {
                 // Starting at 0001, three photos become ui-0001 to ui-0003, so each name begins
                 // with "ui-000" whatever its extension.
                 return QFileInfo::exists(folder.filePath(n)) && n.startsWith(QStringLiteral("ui-000"));
             });
             check(names.size() == 3 && allThere && selectedItems().size() == 3,
                   QStringLiteral("Return renames them on disk, in order, and they stay selected (") + listText(names) + u')');
             // Undo is pressed in the browser once the sheet has closed; the step waited for that
             // before running.
             press(Qt::Key_Z, QStringLiteral("z"), Qt::ControlModifier);
         }},
        // 40
        {800, {}, [=, this] {
             const QStringList names = visibleNames(3);
             // The whole list is compared, so a changed order fails as well as a wrong name.
             check(names == namesBeforeRename, QStringLiteral("Ctrl+Z puts the old names back (") + listText(names) + u')');
         }},
    };
}
