#pragma once
#include "automation/ImportPreviewOptions.h"
#include <memory>

class ImportWindowController;
class QTemporaryDir;

// "--import-preview": the import window alone, on the source, destinations and stage the
// command line gives. Its import history goes to a temporary folder of its own, never the
// user's; that folder is removed with the preview, with the history in it, so the window
// (whose import writes there) must have gone before the preview does.
class ImportPreviewStarter {
public:
    explicit ImportPreviewStarter(ImportPreviewOptions options);
    ~ImportPreviewStarter();

    // The window the options ask for, not yet shown.
    std::unique_ptr<ImportWindowController> makeWindow();
    // Writes the number of the window, once shown, for the scripts that drive it.
    static void shown(const ImportWindowController& window);

private:
    ImportPreviewOptions options_;
    std::unique_ptr<QTemporaryDir> history_;
};
