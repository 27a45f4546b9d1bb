#include "browser/BrowserSeams.h"
#include "browser/BrowserViewController.h"
#include "imaging/ImagePipeline.h"
#include <QCoreApplication>
#include <cstdio>

namespace BrowserSeams {
void revealInSidebar(BrowserViewController&, const QString&) {
    // No folder sidebar yet: its place in the split view stays empty.
}

void cancelThumbnails() { ImagePipeline::shared().cancelThumbnails(); }

void folderAdded(BrowserViewController&, const QString&) {
    // No folder sidebar yet: nothing lists subfolders.
}

void refreshFullViewColours(BrowserViewController& browser) { browser.refreshFullViewColours(); }

void runUITest(BrowserViewController&) {
    // The UI test is not part of this build; say so and fail rather than pass silently.
    std::fputs("UI test: not available in this build\n", stderr);
    std::fflush(stderr);
    QCoreApplication::exit(1);
}
}  // namespace BrowserSeams
