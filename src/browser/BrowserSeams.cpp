/*
 * Thin forwarders: each passes a request on to the browser, its sidebar, the UI test or the shared
 * image pipeline, and none keeps state.
 */
#include "browser/BrowserSeams.h"
#include "browser/BrowserViewController.h"
#include "browser/SidebarController.h"
#include "browser/UITest.h"
#include "imaging/ImagePipeline.h"
#include <cstdio>

namespace BrowserSeams {
void cancelThumbnails() { ImagePipeline::shared().cancelThumbnails(); }

void folderAdded(BrowserViewController& browser, const QString& parent) {
    // Without a sidebar there is no list to refresh.
    if (browser.sidebar) browser.sidebar->relistEntry(parent);
}

void refreshFullViewColours(BrowserViewController& browser) { browser.refreshFullViewColours(); }

void runUITest(BrowserViewController& browser) { UITest::start(browser); }
}  // namespace BrowserSeams
