#include "browser/BrowserSeams.h"
#include "browser/BrowserViewController.h"
#include "browser/UITest.h"
#include "imaging/ImagePipeline.h"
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

void runUITest(BrowserViewController& browser) { UITest::start(browser); }
}  // namespace BrowserSeams
