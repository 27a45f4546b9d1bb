/*
 * Builds the QActions for the browser's commands and keeps their titles, check marks and enabled
 * states in step with the browser. Triggering an action passes its command to commands_, except
 * undo and redo, which belong to the undo stack. The constructor creates the actions; follow()
 * then connects them to the browser's state and full view, and until it has run update() does
 * nothing. From then on a change signal leads to update(), which works everything out afresh, and
 * a change of preferences leads to updateTitles().
 */
#include "browser/BrowserActions.h"
#include "browser/BrowserState.h"
#include "browser/EditorName.h"
#include "browser/FullView.h"
#include "import/Cards.h"
#include "library/Prefs.h"
#include <QAction>
#include <QActionGroup>
#include <QUndoStack>

namespace {
using Key = QKeySequence;
}  // namespace

// Relies on clearTag and the nine tag commands having consecutive values in the enum. Tag 0 gives
// clearTag, 3 the third after it, and out-of-range numbers are clamped, so 12 acts as 9.
BrowserCommand BrowserActions::tagCommand(int tag) {
    return BrowserCommand(int(BrowserCommand::clearTag) + std::clamp(tag, 0, 9));
}

BrowserActions::BrowserActions(BrowserCommands& commands, QUndoStack* undoStack, QWidget* owner)
    : QObject(owner), commands_(commands), undoStack_(undoStack) {
    using C = BrowserCommand;
    make(C::openFolder, QStringLiteral("Open Folder…"));
    make(C::open, QStringLiteral("Open"));
    make(C::copyTo, QStringLiteral("Copy to…"));
    make(C::moveTo, QStringLiteral("Move to…"));
    make(C::rename, QStringLiteral("Rename…"));
    make(C::showInFileManager, QStringLiteral("Show in File Manager"));
    make(C::editIn, QStringLiteral("Edit in…"));
    make(C::moveToBin, QStringLiteral("Move to Bin"));
    // Undo and redo are the browser's undo stack's own, titled after what they undo.
    actions_[size_t(C::undo)] = undoStack->createUndoAction(this);
    actions_[size_t(C::redo)] = undoStack->createRedoAction(this);
    make(C::selectAll, QStringLiteral("Select All"));
    make(C::showThumbnails, QStringLiteral("Thumbnails"));
    make(C::showFullView, QStringLiteral("Full View"));
    make(C::toggleFilmstrip, QStringLiteral("Show or Hide Filmstrip"));
    make(C::toggleInfoPanel, QStringLiteral("Show or Hide Info Panel"));
    make(C::previousPhoto, QStringLiteral("Previous Photo"));
    make(C::nextPhoto, QStringLiteral("Next Photo"));
    make(C::zoomIn, QStringLiteral("Zoom In"));
    make(C::zoomOut, QStringLiteral("Zoom Out"));
    make(C::fill, QStringLiteral("Fill"));
    make(C::largerThumbnails, QStringLiteral("Larger Thumbnails"));
    make(C::smallerThumbnails, QStringLiteral("Smaller Thumbnails"));
    make(C::sortByName, QStringLiteral("Name"));
    make(C::sortByCaptureTime, QStringLiteral("Capture time"));
    make(C::sortByModified, QStringLiteral("Modified"));
    make(C::sortAscending, QStringLiteral("Ascending"));
    // Titles stay empty until follow() calls updateTitles(), since tag names come from the
    // preferences.
    for (int tag = 0; tag <= 9; ++tag) make(tagCommand(tag), QString());

    // The keys of the menu bar; the browser's own single keys are its key map's.
    const std::pair<C, Key> keys[] = {
        {C::openFolder, Key(Qt::CTRL | Qt::Key_O)},
        {C::copyTo, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {C::moveTo, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
        {C::rename, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
        {C::showInFileManager, Key(Qt::CTRL | Qt::Key_R)},
        {C::moveToBin, Key(Qt::CTRL | Qt::Key_Backspace)},
        {C::undo, Key(Qt::CTRL | Qt::Key_Z)},
        {C::redo, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {C::selectAll, Key(Qt::CTRL | Qt::Key_A)},
        {C::showThumbnails, Key(Qt::CTRL | Qt::Key_1)},
        {C::showFullView, Key(Qt::CTRL | Qt::Key_2)},
        {C::toggleFilmstrip, Key(Qt::CTRL | Qt::ALT | Qt::Key_F)},
        {C::toggleInfoPanel, Key(Qt::CTRL | Qt::ALT | Qt::Key_I)},
    };
    for (const auto& [command, key] : keys) action(command)->setShortcut(key);

    for (C c : {C::toggleFilmstrip, C::toggleInfoPanel, C::fill, C::sortAscending}) action(c)->setCheckable(true);
    // Action groups are exclusive by default, so checking one view or one sort key unchecks the
    // others.
    auto* views = new QActionGroup(this);
    auto* sorts = new QActionGroup(this);
    for (C c : {C::showThumbnails, C::showFullView}) views->addAction(action(c))->setCheckable(true);
    for (C c : {C::sortByName, C::sortByCaptureTime, C::sortByModified}) sorts->addAction(action(c))->setCheckable(true);

    // Shortcuts work in the browser's window while it is the tab on show, menu bar or not.
    owner->addActions(all());
}

void BrowserActions::make(BrowserCommand command, const QString& title) {
    auto* a = new QAction(title, this);
    connect(a, &QAction::triggered, this, [this, command] { commands_.perform(command); });
    // The enum value is the slot's index, so actions_ must have a place for each command, and each
    // place must be filled before all() is handed out.
    actions_[size_t(command)] = a;
}

QList<QAction*> BrowserActions::all() const { return QList<QAction*>(actions_.begin(), actions_.end()); }

void BrowserActions::run(BrowserCommand command) {
    QAction* a = action(command);
    // A disabled QAction ignores trigger(), so in that case the request goes round it to the undo
    // stack or to commands_. A command therefore has to cope with having nothing to act on.
    if (a->isEnabled())
        a->trigger();
    else if (command == BrowserCommand::undo)
        undoStack_->undo();
    else if (command == BrowserCommand::redo)
        undoStack_->redo();
    else
        commands_.perform(command);
}

// Call it once, with a state and full view that are not null: a second call would connect the
// signals again.
void BrowserActions::follow(const BrowserState* state, const FullView* full) {
    state_ = state;
    full_ = full;
    for (auto signal : {&BrowserState::photosChanged, &BrowserState::currentChanged,
                        &BrowserState::selectionChanged, &BrowserState::modeChanged, &BrowserState::sortChanged})
        connect(state, signal, this, &BrowserActions::update);
    connect(state, &BrowserState::folderChanged, this, [this, state] {
        // Asked once per folder: the mount table decides, not every selection change.
        onCard_ = state->folder() && Cards::isOnCard(*state->folder());
        update();
    });
    connect(full, &FullView::zoomChanged, this, &BrowserActions::update);
    connect(full, &FullView::panelsChanged, this, &BrowserActions::update);
    connect(&Prefs::shared(), &Prefs::changed, this, &BrowserActions::updateTitles);
    // The folder may have been set before the signal was connected, so the card is asked about
    // here too, ahead of the first update().
    onCard_ = state->folder() && Cards::isOnCard(*state->folder());
    updateTitles();
    update();
}

void BrowserActions::updateTitles() {
    action(BrowserCommand::editIn)->setText(editInTitle());
    action(BrowserCommand::clearTag)->setText(QStringLiteral("Clear Tag"));
    for (int tag = 1; tag <= 9; ++tag) {
        const QString name = Prefs::shared().tagName(tag);
        // A tag 2 named Red gives "Tag 2, Red"; without a name it is just "Tag 2".
        QString title = QStringLiteral("Tag ") + QString::number(tag);
        if (!name.isEmpty()) title += QStringLiteral(", ") + name;
        action(tagCommand(tag))->setText(title);
    }
}

QString BrowserActions::editInTitle() {
    const std::optional<QString> app = Prefs::shared().editorApp();
    return app ? QStringLiteral("Edit in ") + editorName(*app) : QStringLiteral("Edit in…");
}

void BrowserActions::update() {
    using C = BrowserCommand;
    // Before follow() there is no state to read, and full_ is set along with it.
    if (!state_) return;
    const BrowserState& s = *state_;
    const bool full = s.mode() == ViewMode::full;
    const bool current = bool(s.currentPhoto());
    auto set = [this](C c, bool enabled) { action(c)->setEnabled(enabled); };
    set(C::open, current);
    // The menu bar's photo commands stay enabled whatever the folder holds: with nothing
    // to act on each answers itself (a beep), and on a camera card Move, Rename and Move
    // to Bin say why they leave the card as it is.
    set(C::selectAll, !s.visible().empty());
    // Previous and next go through the filmstrip, so they need full view and at least one photo in
    // it.
    for (C c : {C::previousPhoto, C::nextPhoto}) set(c, full && !s.film().empty());
    // canZoom() is only asked in full view; in the grid the zoom commands are off and Fill is
    // unchecked below.
    const bool zoomable = full && full_->canZoom();
    for (C c : {C::zoomIn, C::zoomOut, C::fill}) set(c, zoomable);
    for (C c : {C::largerThumbnails, C::smallerThumbnails}) set(c, !full);
    // Tagging needs a target and a folder that is not on a card, so clearing a tag is off there
    // too.
    const bool tagging = !s.tagTargets().empty() && !onCard_;
    for (int tag = 0; tag <= 9; ++tag) set(tagCommand(tag), tagging);

    // setChecked() does not emit triggered(), so copying the state into the check marks doesn't
    // run a command.
    action(C::showThumbnails)->setChecked(!full);
    action(C::showFullView)->setChecked(full);
    action(C::toggleFilmstrip)->setChecked(full_->filmHeight() > 0);
    action(C::toggleInfoPanel)->setChecked(full_->infoWidth() > 0);
    action(C::fill)->setChecked(zoomable && full_->zoom().fit);
    const C sortedBy = s.sortKey() == SortKey::name      ? C::sortByName
                       : s.sortKey() == SortKey::capture ? C::sortByCaptureTime
                                                         : C::sortByModified;
    // Only the current key needs setting; its group unchecks the other two.
    action(sortedBy)->setChecked(true);
    action(C::sortAscending)->setChecked(s.ascending());
}
