// The file commands of a browser: copy, move, Move to Bin, rename with undo, Edit in, Show
// in File Manager and the photo menu.
#include "browser/BrowserFileCommands.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserState.h"
#include "browser/DestinationPanel.h"
#include "browser/EditorName.h"
#include "browser/RenameSheet.h"
#include "browser/TransferSheet.h"
#include "controls/AppChooserPanel.h"
#include "controls/SheetQueue.h"
#include "fileops/FileOps.h"
#include "fileops/Renamer.h"
#include "fileops/TransferJob.h"
#include "import/Cards.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include "platform/DesktopApps.h"
#include "platform/FileManager.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {
// How two written forms of one path are compared. Never the canonical path: files that
// have just gone (binned, moved) would all compare equal.
QString standardised(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The number comes first, then the singular for exactly 1 and the plural otherwise, so 1 gives "1
// file" while 0 and 3 give "0 files" and "3 files".
QString plural(int n, const QString& one, const QString& many) { return QString::number(n) + u' ' + (n == 1 ? one : many); }

// The first eight failures, one "name: reason" a line; later ones are not mentioned.
QString failureLines(const std::vector<std::pair<QString, QString>>& failed) {
    // The callers put the full count in the alert's main text, so cutting the list at eight keeps
    // the alert short without hiding how many failed: with 12 failures the text says 12 and these
    // lines name eight.
    QStringList lines;
    for (size_t i = 0; i < failed.size() && i < 8; ++i) lines << failed[i].first + QStringLiteral(": ") + failed[i].second;
    return lines.join(u'\n');
}

// The strings are copies, so a job or an editor launched with them does not depend on the photo
// items, which applyRename() replaces.
QStringList pathsOf(const std::vector<PhotoRef>& photos) {
    QStringList paths;
    for (const auto& p : photos) paths << p->path;
    return paths;
}

// Refusals shown as toasts. The ones about moving off a card and deleting from it depend on the
// folder shown, so they come before a sheet opens; the other two depend on the folder chosen, so
// they come after the destination panel has been accepted.
const QString noMoveOffCard = QStringLiteral("Quillmoor doesn’t move photos off a card. Use Copy, or Import from Card.");
const QString noWriteToCard = QStringLiteral("Quillmoor never writes to a card. Choose a folder on your computer or another drive.");
const QString sameFolder = QStringLiteral("That's the folder they're already in");
const QString noDeleteOnCard = QStringLiteral("Quillmoor doesn’t delete from cards. Format the card in your camera when you’re ready.");
}  // namespace

// `sheets` is kept as a reference and not copied, so the function object must outlive this one; in
// return, a queue set on it after construction is picked up. The undo stack is a child of this
// object and goes with it.
BrowserFileCommands::BrowserFileCommands(BrowserState& state, const std::function<SheetQueue*()>& sheets, Hooks hooks,
                                         bool homeInLocations, QWidget* host)
    : QObject(host),
      undoStack(new QUndoStack(this)),
      state_(state),
      sheets_(sheets),
      hooks_(std::move(hooks)),
      homeInLocations_(homeInLocations),
      host_(host) {}

// Null while the hook is still empty, or when the hook itself returns null. Callers therefore test
// the result: the commands that need a sheet do nothing, and the alert and the application chooser
// fall back to a modal dialog.
SheetQueue* BrowserFileCommands::sheetQueue() const { return sheets_ ? sheets_() : nullptr; }

// Looked up at every call, because the host can be placed in another window after this object is
// made.
QWidget* BrowserFileCommands::window() const { return host_->window(); }

// A sheet that is still waiting counts as well as one on screen. Copy, move, bin and rename return
// silently while this is true, so a second command cannot pile its question on top of the first
// one's.
bool BrowserFileCommands::sheetAttached() const {
    SheetQueue* queue = sheetQueue();
    return queue && (queue->isShowing() || queue->waiting() > 0);
}

void BrowserFileCommands::showToast(const QString& text) { hooks_.showToast(text); }

// With a queue the alert is handed over and must not be deleted here. Without one, exec() blocks
// until the user answers, and the alert, which has no parent to delete it, is deleted right after.
void BrowserFileCommands::showAlert(const QString& text, const QString& informative) {
    auto* alert = new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    alert->setInformativeText(informative);
    alert->setTextFormat(Qt::PlainText);  // file names and reasons are shown as they are
    if (SheetQueue* queue = sheetQueue()) {
        queue->present(alert);
        return;
    }
    alert->exec();
    delete alert;
}

// False when no folder is shown, so the commands then go on to whatever photos the state names.
bool BrowserFileCommands::folderOnCard() const { return state_.folder() && Cards::isOnCard(*state_.folder()); }

// ---- Copy to… and Move to… ----------------------------------------------------------

void BrowserFileCommands::transfer(bool move) {
    // The order of the checks decides what the user notices: no queue or a sheet already up gives
    // no response, no photos gives a beep, and a move off a card gives a toast. Copying off a card
    // passes all of them.
    if (!sheetQueue() || sheetAttached()) return;
    const std::vector<PhotoRef> targets = state_.targetsForFiles();
    if (targets.empty()) {
        QApplication::beep();
        return;
    }
    if (move && folderOnCard()) return showToast(noMoveOffCard);

    // The last destination is offered while it still exists as a folder. If it was deleted or its
    // drive is gone, the panel starts in the folder shown, which may itself be unset.
    const std::optional<QString> stored = Prefs::shared().lastDestination();
    const std::optional<QString> start = stored && QFileInfo(*stored).isDir() ? stored : state_.folder();
    auto* panel = new DestinationPanel(move, int(targets.size()), start, Prefs::shared().verifyCopies(), window(),
                                       homeInLocations_);
    // The handlers below can run after a turn of the event loop, so they hold a guarded pointer
    // and test it before touching the object.
    QPointer<BrowserFileCommands> self(this);
    // `targets` is captured by value: the photos are those named when the command was given, even
    // if the selection changes while the panel is open.
    connect(panel, &QDialog::finished, this, [self, panel, targets, move](int result) {
        const QStringList chosen = panel->selectedFiles();
        if (!self || result != QDialog::Accepted || chosen.isEmpty()) return;
        const QString destination = chosen.first();
        const std::optional<QString>& folder = self->state_.folder();
        // Both sides are put in one written form first, so "/photos/trip/" and "/photos/trip"
        // count as the same folder.
        if (folder && standardised(destination) == standardised(*folder)) return self->showToast(sameFolder);
        // Nothing is ever written to a camera card, not even a copy of its own photos.
        if (Cards::isOnCard(destination)) return self->showToast(noWriteToCard);
        const bool verify = panel->verifyBox()->isChecked();
        // Stored after both refusals, so a folder that was turned down is not offered as the
        // starting point next time.
        Prefs::shared().setLastDestination(destination);
        Prefs::shared().setVerifyCopies(verify);
        // After the panel has gone, so that the progress sheet takes its place.
        QTimer::singleShot(0, self, [self, targets, destination, move, verify] {
            if (self) self->runTransfer(targets, destination, move, verify);
        });
    });
    sheetQueue()->present(panel);
}

// The sheet and the job do not know each other; the connections here tie them together. They are
// made before start(), so a signal sent early in the run still reaches the sheet.
void BrowserFileCommands::runTransfer(const std::vector<PhotoRef>& photos, const QString& destination, bool move,
                                      bool verify) {
    if (!sheetQueue()) return;
    auto* sheet = new TransferSheet(move ? QStringLiteral("Moving…") : QStringLiteral("Copying…"));
    auto* job = new TransferJob({pathsOf(photos), destination, move, verify}, this);
    // The sheet's cancel callback can be called when the job has already been deleted; the guarded
    // pointer is then null and cancelling does nothing.
    const QPointer<TransferJob> running(job);
    sheet->onCancel = [running] {
        if (running) running->stop();
    };
    connect(job, &TransferJob::progressed, sheet, &TransferSheet::showProgress);
    connect(job, &TransferJob::stopAsked, sheet, [sheet](TransferJob::StopReason why) {
        if (why == TransferJob::StopReason::quitting) sheet->showQuitting();
    });
    // The sheet is closed before the results are reported, so an alert about failures does not
    // have to wait behind a progress sheet that has nothing left to show. deleteLater() is used
    // because the job is still in the middle of sending this signal.
    connect(job, &TransferJob::finished, this, [this, job, sheet, destination, move, verify](const TransferResult& result) {
        sheet->done(0);  // the queue lets the sheet go
        job->deleteLater();
        finishTransfer(result, destination, move, verify);
    });
    sheetQueue()->present(sheet);
    job->start();
}

void BrowserFileCommands::finishTransfer(const TransferResult& result, const QString& destination, bool move,
                                         bool verify) {
    // The state loses just the photos the job reports as moved. Those skipped or failed are still
    // in the old folder and stay in the list, and a copy leaves the list alone.
    if (move && !result.moved.isEmpty()) {
        std::vector<PhotoRef> left;
        for (const auto& p : state_.all())
            if (!result.moved.contains(p->path)) left.push_back(p);
        state_.setAll(std::move(left), BrowserState::Keep::position);
    }

    // Built up piece by piece: a move with 3 files done and 1 skipped, to "/photos/Trip/", reads
    // "Moved 3 files to Trip · verified · 1 already there, skipped". cleanPath() drops the
    // trailing slash, without which fileName() would be empty.
    QString text = (move ? QStringLiteral("Moved ") : QStringLiteral("Copied ")) +
                   plural(result.done, QStringLiteral("file"), QStringLiteral("files")) + QStringLiteral(" to ") +
                   QFileInfo(QDir::cleanPath(destination)).fileName();
    if (verify || move) text += QStringLiteral(" · verified");
    if (!result.skipped.isEmpty())
        text += QStringLiteral(" · ") + QString::number(result.skipped.size()) + QStringLiteral(" already there, skipped");
    showToast(text);

    // The toast reports what went through and the alert what did not, so a partly failed transfer
    // shows both.
    if (!result.failed.empty())
        showAlert(plural(int(result.failed.size()), QStringLiteral("file"), QStringLiteral("files")) +
                      (move ? QStringLiteral(" couldn't be moved") : QStringLiteral(" couldn't be copied")),
                  failureLines(result.failed));

    // A folder just made in the panel under a favourite or a location appears in the sidebar.
    hooks_.relistFolder(QFileInfo(QDir::cleanPath(destination)).path());
}

// ---- Move to Bin ----------------------------------------------------------------------

void BrowserFileCommands::moveToBin() {
    // Same order of checks as in transfer(): silence while a sheet is up, a beep with no photos,
    // then the card refusal. The question is not asked for something that would be refused anyway.
    if (!sheetQueue() || sheetAttached()) return;
    const std::vector<PhotoRef> targets = state_.targetsForAction();
    if (targets.empty()) {
        QApplication::beep();
        return;
    }
    if (folderOnCard()) return showToast(noDeleteOnCard);

    auto* question = new QMessageBox(window());
    question->setIcon(QMessageBox::Warning);
    question->setTextFormat(Qt::PlainText);
    question->setText(targets.size() == 1
                          ? QStringLiteral("Move “") + targets.front()->name + QStringLiteral("” to the Bin?")
                          : QStringLiteral("Move ") + QString::number(targets.size()) + QStringLiteral(" photos to the Bin?"));
    question->setInformativeText(
        QStringLiteral("Their .xmp tag files go too. You can put them back from the Bin in the file manager."));
    QPushButton* bin = question->addButton(QStringLiteral("Move to Bin"), QMessageBox::AcceptRole);
    QPushButton* cancel = question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(bin);
    question->setEscapeButton(cancel);
    // Lets the rest of the browser reach the open question. It is set back to null when the
    // question finishes, before binNow() can put up an alert of its own.
    pendingAlert = question;
    QPointer<BrowserFileCommands> self(this);
    // With buttons added by hand, a message box's result code does not tell which one was pressed,
    // so the clicked button is compared instead. Cancel and Escape both end here without touching
    // a file.
    connect(question, &QDialog::finished, this, [self, question, bin, targets] {
        if (!self) return;
        self->pendingAlert = nullptr;
        if (question->clickedButton() == bin) self->binNow(targets);
    });
    sheetQueue()->present(question);
}

// Works from what FileOps reports, not from what was asked: photos that failed stay in the browser
// and are explained in the alert, while the rest leave it.
void BrowserFileCommands::binNow(const std::vector<PhotoRef>& targets) {
    XmpStore::drain();  // a tag given a moment ago never recreates a tag file after it has gone
    const BinResult result = FileOps::moveToBin(pathsOf(targets));
    std::unordered_set<QString> binned;
    // Paths are compared in their standardised form on both sides, since the photo and the result
    // may write the same path differently.
    for (auto it = result.binned.begin(); it != result.binned.end(); ++it) binned.insert(standardised(it.key()));
    // Counts the photos asked for that were binned, not the entries in the result, so that other
    // files reported there, such as tag files, do not swell the number in the toast.
    int count = 0;
    for (const auto& t : targets) count += int(binned.count(standardised(t->path)));

    std::vector<PhotoRef> left;
    for (const auto& p : state_.all())
        if (!binned.count(standardised(p->path))) left.push_back(p);
    state_.setAll(std::move(left), BrowserState::Keep::position);
    // When the last visible photo has gone, full view would have nothing to show, so the browser
    // returns to the grid.
    if (state_.visible().empty() && state_.mode() == ViewMode::full) state_.setMode(ViewMode::grid);

    if (count > 0)
        showToast(QStringLiteral("Moved ") + plural(count, QStringLiteral("photo"), QStringLiteral("photos")) +
                  QStringLiteral(" to the Bin"));
    if (!result.failed.empty())
        showAlert(plural(int(result.failed.size()), QStringLiteral("file"), QStringLiteral("files")) +
                      QStringLiteral(" couldn't be moved to the Bin"),
                  failureLines(result.failed));
}

// ---- Rename ------------------------------------------------------------------------

namespace {
const QString cardRefusal = QStringLiteral("Photos on a card keep their names. Import them, then rename them.");

// Swaps the two ends of every move and keeps the list order: a.jpg → trip1.jpg becomes trip1.jpg →
// a.jpg. The input is untouched, so one stored list serves both undo and redo.
std::vector<FileMove> reversed(const std::vector<FileMove>& moves) {
    std::vector<FileMove> back;
    back.reserve(moves.size());
    for (const FileMove& m : moves) back.push_back({m.to, m.from});
    return back;
}

// One rename in the undo stack, kept as paths so it works whichever folder is shown. It is
// pushed once the rename is done, so its first redo does nothing. An undo or redo that
// fails leaves the names as they were and takes the step out of the stack: there is
// nothing to redo or undo for it any more.
class RenameCommand : public QUndoCommand {
public:
    RenameCommand(BrowserFileCommands* commands, std::vector<FileMove> moves)
        : QUndoCommand(QStringLiteral("Rename")), commands_(commands), moves_(std::move(moves)) {}
    void undo() override { apply(reversed(moves_)); }
    void redo() override {
        // QUndoStack::push() calls redo() straight away, when the files already have their new
        // names. The first call therefore just clears the flag; a later redo, after an undo, finds
        // it false and renames.
        if (std::exchange(done_, false)) return;
        apply(moves_);
    }

private:
    // Passes false so that applyRename() does not push another command while the stack is in the
    // middle of an undo or redo. An obsolete command is deleted by the stack once undo() or redo()
    // returns.
    void apply(const std::vector<FileMove>& moves) {
        if (!commands_ || !commands_->applyRename(moves, false)) setObsolete(true);
    }
    QPointer<BrowserFileCommands> commands_;
    std::vector<FileMove> moves_;
    bool done_ = true;
};
}  // namespace

// Prepares the sheet and returns; the renaming itself happens in the callback, when the sheet
// hands back its list of moves.
void BrowserFileCommands::renamePhotos(std::optional<QString> templateText, std::optional<QString> sequence) {
    if (!sheetQueue() || sheetAttached()) return;
    std::vector<PhotoRef> targets = state_.targetsForFiles();
    if (targets.empty()) {
        QApplication::beep();
        return;
    }
    if (folderOnCard()) return showToast(cardRefusal);

    // Numbered in the order they are shown.
    std::unordered_map<const PhotoItem*, size_t> position;
    // The state's targets need not come in display order, so each visible photo's index is noted
    // by its address and used as the sort key. If the photos shown at 7, 2 and 5 are selected,
    // they are numbered in the order 2, 5, 7.
    for (size_t i = 0; i < state_.visible().size(); ++i) position.emplace(state_.visible()[i].get(), i);
    std::stable_sort(targets.begin(), targets.end(), [&position](const PhotoRef& a, const PhotoRef& b) {
        return position[a.get()] < position[b.get()];
    });

    QPointer<BrowserFileCommands> self(this);
    auto* sheet = new RenameSheet(targets, [self](const std::vector<FileMove>& moves) {
        if (self) self->applyRename(moves);
    });
    if (templateText) sheet->nameField()->setText(*templateText);
    if (sequence) sheet->seqField()->setText(*sequence);
    // Run after both fields are filled, so the plan on screen matches the given template and first
    // number together.
    sheet->replan();
    renameSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { renameSheet = nullptr; });  // whatever the answer
    sheetQueue()->present(sheet);
    // The name is focused and selected once the sheet has been handed to the queue, so typing
    // replaces the template at once.
    sheet->nameField()->setFocus();
    sheet->nameField()->selectAll();
}

// Works in three stages: rename on disk, swap the renamed photos in the state, then report and
// register the undo. A failure on disk leaves before the second stage, so the state and the undo
// stack stay as they were.
bool BrowserFileCommands::applyRename(const std::vector<FileMove>& moves, bool registerUndo) {
    // A tag given a moment ago reaches its sidecar under the old name, before it moves.
    XmpStore::drain();
    try {
        Renamer::perform(moves);
    } catch (const RenameProblem& problem) {
        // The message depends on whether the files renamed before the failure could all be put
        // back; if not, the fuller text is shown, and just the other files are said to have their
        // old names.
        showAlert(QStringLiteral("Nothing was renamed"),
                  problem.everythingPutBack() ? problem.message + QStringLiteral(". Every file still has its old name.")
                                              : problem.fullText() + QStringLiteral(". Every other file has its old name."));
        return false;
    }

    std::unordered_map<QString, QString> movedTo;
    // Keyed by the old path in standardised form, so that each photo can be matched without
    // searching the whole list of moves.
    for (const FileMove& m : moves) movedTo.emplace(standardised(m.from), m.to);
    BrowserState::Replacements replacements;
    std::vector<PhotoRef> waitingForMetadata;
    // Makes a new item for each renamed photo instead of changing the path in the old one, and
    // carries over the metadata already read so it need not be loaded again.
    auto replace = [&](const std::vector<PhotoRef>& list) {
        for (const PhotoRef& old : list) {
            // A photo can be in both lists passed below. Skipping it the second time gives both
            // lists the same new item, where two separate ones would drift apart when tagged.
            if (replacements.count(old.get())) continue;
            const auto it = movedTo.find(standardised(old->path));
            if (it == movedTo.end()) continue;
            PhotoRef renamed = makePhoto(it->second, old->kind, old->fileSize, old->modified);
            renamed->captured = old->captured;
            renamed->pixelWidth = old->pixelWidth;
            renamed->pixelHeight = old->pixelHeight;
            renamed->orientation = old->orientation;
            renamed->tag = old->tag;
            renamed->metaLoaded = old->metaLoaded;
            if (!renamed->metaLoaded) waitingForMetadata.push_back(renamed);
            replacements.emplace(old.get(), std::move(renamed));
        }
    };
    replace(state_.all());
    // The full view may hold a list of its own; when it does, its photos need new items as well,
    // or it would go on using the old paths.
    if (state_.fullItems()) replace(*state_.fullItems());
    state_.replacePhotos(replacements);
    // The new order may have taken the current photo out of sight: bring it back.
    if (state_.mode() == ViewMode::grid) hooks_.scrollToCurrent();
    // Photos renamed before their metadata arrived get it under their new names.
    if (!waitingForMetadata.empty() && state_.folder()) hooks_.loadMetadata(waitingForMetadata);

    // The moves include the .xmp files that travel with photos, and these are left out of the
    // count: two photos with one tag file make three moves but "Renamed 2 photos". Lower-casing
    // the suffix catches ".XMP" too.
    const int photos = int(std::count_if(moves.begin(), moves.end(), [](const FileMove& m) {
        return QFileInfo(m.to).suffix().toLower() != QLatin1String("xmp");
    }));
    showToast(QStringLiteral("Renamed ") + QString::number(photos) +
              (photos == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")));
    // `moves` is copied into the command. Pushing it calls its redo() at once, which does nothing
    // the first time because the files are already renamed.
    if (registerUndo) undoStack->push(new RenameCommand(this, moves));
    return true;
}

// ---- Edit in, Show in File Manager, the photo menu -------------------------------

namespace {
// Edit in asks first beyond this many photos.
constexpr size_t quietEditLimit = 20;
}  // namespace

void BrowserFileCommands::revealInFileManager() {
    const QStringList paths = pathsOf(state_.targetsForFiles());
    if (!paths.isEmpty()) FileManager::reveal(paths);  // nothing to show: nothing, not even a beep
}

// Without a chosen application, this asks for one and then starts again from the top, so the
// photos are read afresh from the state. A cancelled chooser does not call back, which ends the
// command.
void BrowserFileCommands::editInApp() {
    const std::vector<PhotoRef> targets = state_.targetsForAction();
    if (targets.empty()) {
        QApplication::beep();
        return;
    }
    const std::optional<QString> app = Prefs::shared().editorApp();
    QPointer<BrowserFileCommands> self(this);
    if (!app) {
        chooseEditor([self] {
            if (self) self->editInApp();
        });
        return;
    }
    const QStringList paths = pathsOf(targets);
    SheetQueue* queue = sheetQueue();
    // 20 photos open at once and 21 bring up the question. Without a sheet queue they open
    // unasked, however many there are.
    if (targets.size() <= quietEditLimit || !queue) return openInEditor(paths, *app);

    auto* question = new QMessageBox(window());
    question->setTextFormat(Qt::PlainText);
    question->setText(QStringLiteral("Open ") + QString::number(targets.size()) + QStringLiteral(" photos in ") +
                      editorName(*app) + u'?');
    QPushButton* open = question->addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    QPushButton* cancel = question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(open);
    question->setEscapeButton(cancel);
    // The paths and the application are copied into the handler, so the answer applies to the
    // photos counted in the question even if the selection or the setting changes meanwhile.
    connect(question, &QDialog::finished, this, [self, question, open, paths, app = *app] {
        if (self && question->clickedButton() == open) self->openInEditor(paths, app);
    });
    queue->present(question);
}

// `then` runs after the application is stored, because editInApp() reads the setting again when
// called back.
void BrowserFileCommands::chooseEditor(std::function<void()> then) {
    auto* panel = new AppChooserPanel(
        QStringLiteral("Choose the app E opens photos in. You can change it later in Quillmoor › Settings."), window());
    connect(panel, &QDialog::finished, this, [panel, then = std::move(then)](int result) {
        const auto app = panel->choice(result);
        if (!app) return;  // cancelled, or not an application: nothing is stored
        Prefs::shared().setEditorApp(*app);
        if (then) then();
    });
    if (SheetQueue* queue = sheetQueue()) {
        queue->present(panel);
        return;
    }
    // exec() returns after the finished handler above has run, so the choice has been read from
    // the panel before it is deleted.
    panel->exec();
    delete panel;
}

// The photos and the application are recorded and the toast shown before the launch is tried, so
// both happen even if it fails; the alert then follows with the reason.
void BrowserFileCommands::openInEditor(const QStringList& paths, const QString& app) {
    lastEdit = Edit{paths, app};
    const QString name = Prefs::shared().editorApp() ? editorName(app) : QFileInfo(app).fileName();
    showToast(QStringLiteral("Opening ") +
              (paths.size() == 1 ? QFileInfo(paths.front()).fileName()
                                 : QString::number(paths.size()) + QStringLiteral(" photos")) +
              QStringLiteral(" in ") + name);
    // The files go to the application as arguments of their own, never through a shell.
    if (const std::optional<QString> error = DesktopApps::launch(app, paths))
        showAlert(name + QStringLiteral(" couldn't open ") +
                      (paths.size() == 1 ? QStringLiteral("the photo") : QStringLiteral("the photos")),
                  *error + QStringLiteral("\n\nYou can choose a different app in Quillmoor › Settings."));
}

// The menu shares the actions instead of copying them, so their titles and enabled states match
// the menu bar without extra work. `actions` is captured by reference for as long as the menu can
// open, and must live that long.
QMenu* BrowserFileCommands::buildPhotoMenu(BrowserActions& actions) {
    using C = BrowserCommand;
    photoMenu = new QMenu(host_);
    const std::initializer_list<std::initializer_list<C>> groups = {
        {C::open}, {C::copyTo, C::moveTo, C::rename}, {C::showInFileManager, C::editIn}, {C::moveToBin}};
    for (const auto& group : groups) {
        // The menu is empty just before the first group, so separators fall between groups and not
        // at the top: four groups give three separators.
        if (!photoMenu->isEmpty()) photoMenu->addSeparator();
        for (C c : group) {
            QAction* a = actions.action(c);
            // The same actions as the menu bar's, without their keys in this menu.
            a->setShortcutVisibleInContextMenu(false);
            photoMenu->addAction(a);
        }
    }
    // The chosen application may have been removed from disk since the title was made.
    connect(photoMenu, &QMenu::aboutToShow, this,
            [&actions] { actions.action(BrowserCommand::editIn)->setText(BrowserActions::editInTitle()); });
    return photoMenu;
}
