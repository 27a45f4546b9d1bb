#include "browser/BrowserSeams.h"
#include "browser/BrowserViewController.h"
#include "imaging/ImagePipeline.h"
#include <QCoreApplication>
#include <cstdio>

namespace BrowserSeams {
void cancelThumbnails() { ImagePipeline::shared().cancelThumbnails(); }

void openRenamePreview(BrowserViewController&) {
    // The rename sheet is not part of this build: no sheet opens and no window-number
    // file is written, so a script waiting for one sees that nothing was shown.
    std::fputs("rename preview: the rename sheet is not part of this build\n", stderr);
}

void refreshFullViewColours(BrowserViewController& browser) { browser.refreshFullViewColours(); }

void runUITest(BrowserViewController&) {
    // The UI test is not part of this build; say so and fail rather than pass silently.
    std::fputs("UI test: not available in this build\n", stderr);
    std::fflush(stderr);
    QCoreApplication::exit(1);
}
}  // namespace BrowserSeams
