// The file commands that change where photos are: Copy to…, Move to… and Move to Bin,
// with the helpers every file command shares (targets come from the state, questions and
// alerts are sheets of the window, photos on a card are never moved or binned).
#include "browser/BrowserViewController.h"
#include "browser/DestinationPanel.h"
#include "browser/SidebarController.h"
#include "browser/TransferSheet.h"
#include "controls/SheetQueue.h"
#include "controls/ToastView.h"
#include "fileops/FileOps.h"
#include "fileops/TransferJob.h"
#include "import/Cards.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <unordered_set>

namespace {
// How two written forms of one path are compared. Never the canonical path: files that
// have just gone (binned, moved) would all compare equal.
QString standardised(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// One takes the singular and zero the plural, so plural(0, "file", "files") gives "0 files".
QString plural(int n, const QString& one, const QString& many) { return QString::number(n) + u' ' + (n == 1 ? one : many); }

// The first eight failures, one "name: reason" a line; later ones are not mentioned.
QString failureLines(const std::vector<std::pair<QString, QString>>& failed) {
    // The reasons keep their order and are joined without a trailing line break; an empty list
    // gives an empty string.
    QStringList lines;
    for (size_t i = 0; i < failed.size() && i < 8; ++i) lines << failed[i].first + QStringLiteral(": ") + failed[i].second;
    return lines.join(u'\n');
}

// The paths come in the order of the photos. Each reference is followed, so none may be null.
QStringList pathsOf(const std::vector<PhotoRef>& photos) {
    QStringList paths;
    for (const auto& p : photos) paths << p->path;
    return paths;
}

// The refusals that transfer and moveToBin show as toasts. None of them opens a sheet, so the user
// can go straight on.
const QString noMoveOffCard = QStringLiteral("Quillmoor doesn’t move photos off a card. Use Copy, or Import from Card.");
const QString noWriteToCard = QStringLiteral("Quillmoor never writes to a card. Choose a folder on your computer or another drive.");
const QString sameFolder = QStringLiteral("That's the folder they're already in");
const QString noDeleteOnCard = QStringLiteral("Quillmoor doesn’t delete from cards. Format the card in your camera when you’re ready.");
}  // namespace

// A sheet that is still waiting its turn counts too, so a second command cannot line up another
// question behind it. Without a queue there is nothing to wait for, and the answer is false.
bool BrowserViewController::sheetAttached() const {
    SheetQueue* queue = sheets ? sheets() : nullptr;
    return queue && (queue->isShowing() || queue->waiting() > 0);
}

// The text goes in before the overlays are laid out, so they are placed with the new message
// already in the toast.
void BrowserViewController::showToast(const QString& text) {
    toast->showMessage(text);
    layoutOverlays();
}

void BrowserViewController::showAlert(const QString& text, const QString& informative) {
    // With a queue this returns before the user has answered, so nothing after a call may rely on
    // the alert being closed. Without one, exec() blocks until it is closed, and the box, which
    // has no parent, is deleted by hand.
    auto* alert = new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    alert->setInformativeText(informative);
    alert->setTextFormat(Qt::PlainText);  // file names and reasons are shown as they are
    if (SheetQueue* queue = sheets ? sheets() : nullptr) {
        queue->present(alert);
        return;
    }
    alert->exec();
    delete alert;
}

// The folder is tested first because it may be none, which counts as not on a card.
bool BrowserViewController::folderOnCard() const { return state->folder() && Cards::isOnCard(*state->folder()); }

// ---- Copy to… and Move to… ----------------------------------------------------------

void BrowserViewController::transfer(bool move) {
    // Without a sheet host, or with a sheet showing or waiting, the command does nothing and does
    // not beep. The later call to sheets() relies on this check.
    if (!sheets || !sheets() || sheetAttached()) return;
    const std::vector<PhotoRef> targets = state->targetsForFiles();
    if (targets.empty()) {
        QApplication::beep();
        return;
    }
    // Only a move is stopped by the source folder; copying off a card goes on to the panel.
    if (move && folderOnCard()) return showToast(noMoveOffCard);

    // The panel starts at the last destination while that is still a folder. If it has been
    // deleted or its drive is gone, it starts at the browsed folder instead.
    const std::optional<QString> stored = Prefs::shared().lastDestination();
    const std::optional<QString> start = stored && QFileInfo(*stored).isDir() ? stored : state->folder();
    auto* panel = new DestinationPanel(move, int(targets.size()), start, Prefs::shared().verifyCopies(), window(),
                                       options_.homeInLocations);
    QPointer<BrowserViewController> self(this);
    // The targets are captured as they were when the command was given, so a selection changed
    // later does not alter what is transferred.
    connect(panel, &QDialog::finished, this, [self, panel, targets, move](int result) {
        const QStringList chosen = panel->selectedFiles();
        if (!self || result != QDialog::Accepted || chosen.isEmpty()) return;
        const QString destination = chosen.first();
        const std::optional<QString>& folder = self->state->folder();
        // Both paths are cleaned first, so "/photos/trip/" and "/photos/x/../trip" both match
        // "/photos/trip".
        if (folder && standardised(destination) == standardised(*folder)) return self->showToast(sameFolder);
        // Nothing is ever written to a camera card, not even a copy of its own photos.
        if (Cards::isOnCard(destination)) return self->showToast(noWriteToCard);
        // The choices are stored only past the two refusals above, so a refused folder is not
        // where the next panel starts.
        const bool verify = panel->verifyBox()->isChecked();
        Prefs::shared().setLastDestination(destination);
        Prefs::shared().setVerifyCopies(verify);
        // After the panel has gone, so that the progress sheet takes its place.
        QTimer::singleShot(0, self, [self, targets, destination, move, verify] {
            if (self) self->runTransfer(targets, destination, move, verify);
        });
    });
    sheets()->present(panel);
}

void BrowserViewController::runTransfer(const std::vector<PhotoRef>& photos, const QString& destination, bool move,
                                        bool verify) {
    // Asked again because this runs from a timer, after transfer has returned.
    if (!sheets || !sheets()) return;
    auto* sheet = new TransferSheet(move ? QStringLiteral("Moving…") : QStringLiteral("Copying…"));
    // The job is this browser's child and goes with it. Cancel therefore holds it through a
    // QPointer, which turns null once the job has been deleted.
    auto* job = new TransferJob({pathsOf(photos), destination, move, verify}, this);
    const QPointer<TransferJob> running(job);
    sheet->onCancel = [running] {
        if (running) running->stop();
    };
    connect(job, &TransferJob::progressed, sheet, &TransferSheet::showProgress);
    // The progress sheet is closed before finishTransfer, which may present an alert of its own.
    // The job is inside its own signal here, so it is deleted later and not at once.
    connect(job, &TransferJob::finished, this, [this, job, sheet, destination, move, verify](const TransferResult& result) {
        sheet->done(0);  // the queue lets the sheet go
        job->deleteLater();
        finishTransfer(result, destination, move, verify);
    });
    sheets()->present(sheet);
    // Started last, when the signals are connected and the sheet has been handed over, so no
    // progress or result is missed.
    job->start();
}

void BrowserViewController::finishTransfer(const TransferResult& result, const QString& destination, bool move,
                                           bool verify) {
    // Only the photos reported as moved leave the list; skipped and failed ones stay. The rest is
    // gathered from all() and not visible(), so photos hidden by the filter are not lost.
    if (move && !result.moved.isEmpty()) {
        std::vector<PhotoRef> left;
        for (const auto& p : state->all())
            if (!result.moved.contains(p->path)) left.push_back(p);
        state->setAll(std::move(left), BrowserState::Keep::position);
    }

    // A full message reads "Moved 3 files to Trip · verified · 2 already there, skipped". The
    // destination is cleaned first because fileName() is empty for a path that ends in a slash.
    QString text = (move ? QStringLiteral("Moved ") : QStringLiteral("Copied ")) +
                   plural(result.done, QStringLiteral("file"), QStringLiteral("files")) + QStringLiteral(" to ") +
                   QFileInfo(QDir::cleanPath(destination)).fileName();
    if (verify || move) text += QStringLiteral(" · verified");
    if (!result.skipped.isEmpty())
        text += QStringLiteral(" · ") + QString::number(result.skipped.size()) + QStringLiteral(" already there, skipped");
    showToast(text);

    // The heading gives the full count while the text is cut short: with 12 failures it says "12
    // files" and lists eight.
    if (!result.failed.empty())
        showAlert(plural(int(result.failed.size()), QStringLiteral("file"), QStringLiteral("files")) +
                      (move ? QStringLiteral(" couldn't be moved") : QStringLiteral(" couldn't be copied")),
                  failureLines(result.failed));

    // A folder just made in the panel under a favourite or a location appears in the sidebar.
    sidebar->relistEntry(QFileInfo(QDir::cleanPath(destination)).path());
}

// ---- Move to Bin ----------------------------------------------------------------------

void BrowserViewController::moveToBin() {
    if (!sheets || !sheets() || sheetAttached()) return;
    const std::vector<PhotoRef> targets = state->targetsForAction();
    if (targets.empty()) {
        QApplication::beep();
        return;
    }
    // The card is checked before the question, so the user is not asked to confirm something that
    // will be refused.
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
    // Return confirms and Escape cancels.
    question->setDefaultButton(bin);
    question->setEscapeButton(cancel);
    pendingAlert = question;
    QPointer<BrowserViewController> self(this);
    // finished also comes for Cancel and Escape, so the clicked button decides, not the result
    // code. pendingAlert is cleared first, before binNow may raise another alert.
    connect(question, &QDialog::finished, this, [self, question, bin, targets] {
        if (!self) return;
        self->pendingAlert = nullptr;
        if (question->clickedButton() == bin) self->binNow(targets);
    });
    sheets()->present(question);
}

void BrowserViewController::binNow(const std::vector<PhotoRef>& targets) {
    XmpStore::drain();  // a tag given a moment ago never recreates a tag file after it has gone
    const BinResult result = FileOps::moveToBin(pathsOf(targets));
    // Both sides are compared in cleaned form, so a path that comes back written differently still
    // matches its photo.
    std::unordered_set<QString> binned;
    for (auto it = result.binned.begin(); it != result.binned.end(); ++it) binned.insert(standardised(it.key()));
    int count = 0;
    // Counts the requested photos that went, not the entries of the result: if one of two fails,
    // the toast says "1 photo".
    for (const auto& t : targets) count += int(binned.count(standardised(t->path)));

    std::vector<PhotoRef> left;
    for (const auto& p : state->all())
        if (!binned.count(standardised(p->path))) left.push_back(p);
    state->setAll(std::move(left), BrowserState::Keep::position);
    // Checked after setAll, which changes what is visible. With the last visible photo gone the
    // full view has nothing to show.
    if (state->visible().empty() && state->mode() == ViewMode::full) setMode(ViewMode::grid);

    if (count > 0)
        showToast(QStringLiteral("Moved ") + plural(count, QStringLiteral("photo"), QStringLiteral("photos")) +
                  QStringLiteral(" to the Bin"));
    if (!result.failed.empty())
        showAlert(plural(int(result.failed.size()), QStringLiteral("file"), QStringLiteral("files")) +
                      QStringLiteral(" couldn't be moved to the Bin"),
                  failureLines(result.failed));
}
