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

void openRenamePreview(BrowserViewController&) {
    // The rename sheet is not part of this build: no sheet opens and no window-number
    // file is written, so a script waiting for one sees that nothing was shown.
    std::fputs("rename preview: the rename sheet is not part of this build\n", stderr);
}

void refreshFullViewColours(BrowserViewController& browser) { browser.refreshFullViewColours(); }

void runUITest(BrowserViewController& browser) { UITest::start(browser); }
}  // namespace BrowserSeams
