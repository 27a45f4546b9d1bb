// The application delegate's side of the import window: opening it, handing it cards,
// the command-line preview and the quit guard.
#include "app/AppDelegate.h"
#include "app/ImportPreviewOptions.h"
#include "import/Cards.h"
#include "import/ImportSources.h"
#include "importwindow/ImportWindowController.h"
#include "library/Prefs.h"
#include "platform/WindowIdFile.h"
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QTemporaryDir>
#include <cstdio>

namespace {
bool isVisible(const std::unique_ptr<ImportWindowController>& c) { return c && c->window()->isVisible(); }
bool isImporting(const std::unique_ptr<ImportWindowController>& c) {
    return c && c->phase() == ImportWindowController::Phase::importing;
}

QString importRunning() { return QStringLiteral("An import is running"); }
QString importStopDetail() {
    return QStringLiteral("Quillmoor will finish and check the photo it’s on, then quit. Photos already copied stay "
                          "safe, and the rest are copied next time.");
}

std::optional<ImportSource> firstCard() {
    const std::vector<ImportSource> cards = Cards::mounted();
    if (cards.empty()) return std::nullopt;
    return cards.front();
}
}  // namespace

void AppDelegate::adoptImportWindow(std::unique_ptr<ImportWindowController> controller) {
    // The old window may still be delivering an event of its own: let it go afterwards.
    if (importWindow) importWindow.release()->deleteLater();
    importWindow = std::move(controller);
    offerCommands(importWindow->window());
}

void AppDelegate::showImportWindow(std::optional<ImportSource> source) {
    // A window that is showing, or one that imports (which is never replaced), is
    // brought forward; it takes the new source only while idle.
    if (isVisible(importWindow) || isImporting(importWindow)) {
        if (!isImporting(importWindow) && source && !(importWindow->source() == *source))
            importWindow->setSource(std::move(source));
        importWindow->showWindow();
        return;
    }
    auto controller = std::make_unique<ImportWindowController>(std::move(source), std::nullopt);
    QPointer<AppDelegate> self(this);
    controller->onOpenFolder = [self](const QString& folder) {
        if (self) self->openFolder(folder);
    };
    controller->onReleaseCard = [self](const QString& card) {
        if (self) self->releaseCard(card);
    };
    adoptImportWindow(std::move(controller));
    importWindow->showWindow();
}

void AppDelegate::importFromCard() { showImportWindow(firstCard()); }

void AppDelegate::volumeMounted(const QString& root) {
    Cards::forgetAll();
    auto card = Cards::source(root);
    if (!card) return;
    if (isVisible(importWindow)) {
        // Also the card it shows already: put in again, it is read again.
        if (!isImporting(importWindow)) {
            importWindow->setSource(std::move(card));
            importWindow->showWindow();
        }
        return;
    }
    if (Prefs::shared().importOnCardInsert()) showImportWindow(std::move(card));
}

void AppDelegate::volumeUnmounted(const std::optional<QString>& root) {
    Cards::forgetAll();
    if (importWindow) importWindow->cardsChanged(root);
}

void AppDelegate::showImportPreview() {
    const ImportPreviewOptions& options = importPreview_;
    std::optional<ImportSource> source;
    if (options.source) source = ImportSources::forFolder(*options.source);
    else if (!options.noCard) source = firstCard();

    ImportWindowController::Preview preview;
    preview.main = options.main.value_or(QDir::tempPath());
    preview.backup = options.backup;
    preview.folder = options.folder;
    preview.start = options.startsByItself();
    preview.slow = options.slowSeconds();
    // A preview never adds to the user's own import history.
    previewHistory_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillmoor-preview-history-XXXXXX"));
    previewHistory_->setAutoRemove(false);
    if (previewHistory_->isValid()) {
        preview.historyFolder = previewHistory_->path();
        std::fprintf(stderr, "The preview's import history goes to %s\n",
                     qPrintable(previewHistory_->filePath(QStringLiteral("import-history.jsonl"))));
    } else {
        preview.historyFolder = QDir::tempPath() + QStringLiteral("/quillmoor-preview-history-unavailable");
    }
    adoptImportWindow(std::make_unique<ImportWindowController>(std::move(source), std::move(preview)));
    importWindow->showWindow();
    WindowIdFile::write(QString::fromLatin1(WindowIdFile::importWindow), importWindow->window()->winId());
}

bool AppDelegate::applicationShouldTerminate() {
    if (!isImporting(importWindow)) return mayQuitDuringTransfers();
    askToStopAndQuit(importRunning(), importStopDetail(), QStringLiteral("Keep Importing"),
                     [this] { stopImportThenQuit(); });
    return false;
}

void AppDelegate::stopImportThenQuit() {
    // The import may have ended while the question was open: then quit at once.
    if (!isImporting(importWindow)) return quit();
    QPointer<AppDelegate> self(this);
    importWindow->afterStop = [self] {
        if (self) self->quit();
    };
    importWindow->stopImport();
}

void AppDelegate::stopAndQuit() {
    if (isImporting(importWindow)) return stopImportThenQuit();
    stopTransfersThenQuit();
}

bool AppDelegate::mayEndSession(bool canAsk) {
    if (!isImporting(importWindow)) return true;
    if (canAsk) {
        QPushButton* stop = nullptr;
        // Asked while the session ends, where it must be answered before returning.
        std::unique_ptr<QMessageBox> alert(
            stopQuestion(importRunning(), importStopDetail(), QStringLiteral("Keep Importing"), &stop));
        alert->exec();
        if (alert->clickedButton() != stop) return false;
    }
    // The import may have ended while the question was open: nothing to wait for then.
    QPointer<ImportWindowController> window = importWindow.get();
    if (!isImporting(importWindow)) return true;
    QEventLoop wait;
    connect(window, &ImportWindowController::phaseChanged, &wait, [&wait](ImportWindowController::Phase p) {
        if (p != ImportWindowController::Phase::importing) wait.quit();
    });
    connect(window, &QObject::destroyed, &wait, &QEventLoop::quit);
    window->stopImport();
    if (window && window->phase() == ImportWindowController::Phase::importing) wait.exec();
    return true;
}

void AppDelegate::commitData(QSessionManager& manager) {
    // Interaction is asked for only when there is something to ask.
    const bool canAsk = isImporting(importWindow) && manager.allowsInteraction();
    const bool mayEnd = mayEndSession(canAsk);
    if (canAsk) manager.release();
    if (!mayEnd) manager.cancel();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::Quit && !applicationShouldTerminate()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
