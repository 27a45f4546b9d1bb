// Rename from the browser: the rename sheet for the photos acted on, the all-or-nothing
// rename on disk, the photos followed under their new names, and undo and redo.
#include "browser/BrowserViewController.h"
#include "browser/RenameSheet.h"
#include "controls/SheetQueue.h"
#include "fileops/Renamer.h"
#include "library/XmpStore.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <unordered_map>

namespace {
const QString cardRefusal = QStringLiteral("Photos on a card keep their names. Import them, then rename them.");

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
    RenameCommand(BrowserViewController* browser, std::vector<FileMove> moves)
        : QUndoCommand(QStringLiteral("Rename")), browser_(browser), moves_(std::move(moves)) {}
    void undo() override { apply(reversed(moves_)); }
    void redo() override {
        if (std::exchange(done_, false)) return;
        apply(moves_);
    }

private:
    void apply(const std::vector<FileMove>& moves) {
        if (!browser_ || !browser_->applyRename(moves, false)) setObsolete(true);
    }
    QPointer<BrowserViewController> browser_;
    std::vector<FileMove> moves_;
    bool done_ = true;
};

QString standardised(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
}  // namespace

void BrowserViewController::renamePhotos(std::optional<QString> templateText, std::optional<QString> sequence) {
    if (!sheets || !sheets() || sheetAttached()) return;
    std::vector<PhotoRef> targets = state->targetsForFiles();
    if (targets.empty()) {
        QApplication::beep();
        return;
    }
    if (folderOnCard()) return showToast(cardRefusal);

    // Numbered in the order they are shown.
    std::unordered_map<const PhotoItem*, size_t> position;
    for (size_t i = 0; i < state->visible().size(); ++i) position.emplace(state->visible()[i].get(), i);
    std::stable_sort(targets.begin(), targets.end(), [&position](const PhotoRef& a, const PhotoRef& b) {
        return position[a.get()] < position[b.get()];
    });

    QPointer<BrowserViewController> self(this);
    auto* sheet = new RenameSheet(targets, [self](const std::vector<FileMove>& moves) {
        if (self) self->applyRename(moves);
    });
    if (templateText) sheet->nameField()->setText(*templateText);
    if (sequence) sheet->seqField()->setText(*sequence);
    sheet->replan();
    renameSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { renameSheet = nullptr; });  // whatever the answer
    sheets()->present(sheet);
    sheet->nameField()->setFocus();
    sheet->nameField()->selectAll();
}

bool BrowserViewController::applyRename(const std::vector<FileMove>& moves, bool registerUndo) {
    // A tag given a moment ago reaches its sidecar under the old name, before it moves.
    XmpStore::drain();
    try {
        Renamer::perform(moves);
    } catch (const RenameProblem& problem) {
        showAlert(QStringLiteral("Nothing was renamed"),
                  problem.everythingPutBack() ? problem.message + QStringLiteral(". Every file still has its old name.")
                                              : problem.fullText() + QStringLiteral(". Every other file has its old name."));
        return false;
    }

    std::unordered_map<QString, QString> movedTo;
    for (const FileMove& m : moves) movedTo.emplace(standardised(m.from), m.to);
    BrowserState::Replacements replacements;
    std::vector<PhotoRef> waitingForMetadata;
    auto replace = [&](const std::vector<PhotoRef>& list) {
        for (const PhotoRef& old : list) {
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
    replace(state->all());
    if (state->fullItems()) replace(*state->fullItems());
    state->replacePhotos(replacements);
    // The new order may have taken the current photo out of sight: bring it back.
    if (state->mode() == ViewMode::grid) scrollToCurrent();
    // Photos renamed before their metadata arrived get it under their new names.
    if (!waitingForMetadata.empty() && state->folder()) startMetadata(waitingForMetadata, *state->folder(), false);

    const int photos = int(std::count_if(moves.begin(), moves.end(), [](const FileMove& m) {
        return QFileInfo(m.to).suffix().toLower() != QLatin1String("xmp");
    }));
    showToast(QStringLiteral("Renamed ") + QString::number(photos) +
              (photos == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")));
    if (registerUndo) undoStack->push(new RenameCommand(this, moves));
    return true;
}
