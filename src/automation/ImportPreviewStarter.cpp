/*
 * Builds an import window from the command-line options by choosing a source, filling in the
 * window's preview settings and giving it a throwaway history folder. The starter owns that
 * folder, so it has to outlive the window it returns.
 */
#include "automation/ImportPreviewStarter.h"
#include "import/Cards.h"
#include "import/ImportSources.h"
#include "importwindow/ImportWindowController.h"
#include "platform/WindowIdFile.h"
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

ImportPreviewStarter::ImportPreviewStarter(ImportPreviewOptions options) : options_(std::move(options)) {}

// The history folder goes with everything in it.
ImportPreviewStarter::~ImportPreviewStarter() = default;

// A second call replaces the history folder, which deletes the one an earlier window was given.
std::unique_ptr<ImportWindowController> ImportPreviewStarter::makeWindow() {
    std::optional<ImportSource> source;
    // A named source folder wins over the no-card flag; a mounted card is looked for only when
    // neither is given.
    if (options_.source) source = ImportSources::forFolder(*options_.source);
    else if (!options_.noCard) source = Cards::firstMounted();

    ImportWindowController::Preview preview;
    preview.main = options_.main.value_or(QDir::tempPath());
    preview.backup = options_.backup;
    preview.folder = options_.folder;
    preview.start = options_.startsByItself();
    preview.slow = options_.slowSeconds();
    // A preview never adds to the user's own import history.
    history_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillmoor-preview-history-XXXXXX"));
    if (history_->isValid()) {
        preview.historyFolder = history_->path();
        std::fprintf(stderr, "The preview's import history goes to %s\n",
                     qPrintable(history_->filePath(QStringLiteral("import-history.jsonl"))));
    } else {
        // Creating the folder can fail, and the window then still gets a path apart from the
        // user's history.
        preview.historyFolder = QDir::tempPath() + QStringLiteral("/quillmoor-preview-history-unavailable");
    }
    return std::make_unique<ImportWindowController>(std::move(source), std::move(preview));
}

void ImportPreviewStarter::shown(const ImportWindowController& window) {
    WindowIdFile::writeOwn(WindowIdFile::importWindow, window.window()->winId());
}
