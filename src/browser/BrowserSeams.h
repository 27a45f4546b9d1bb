#pragma once
#include <QString>

class BrowserViewController;

// The places where the browser meets work that is not part of this build yet (the folder
// sidebar, the rename sheet, the information panel and the UI test), and the image
// pipeline's thumbnail queue. Each does only what can honestly be done without that work, and the
// work that arrives fills in its body here.
namespace BrowserSeams {
// The sidebar selects the folder's entry without opening it again.
void revealInSidebar(BrowserViewController& browser, const QString& folder);
// Every browser's queued thumbnail work is dropped when a card is released.
void cancelThumbnails();
// The "--rename-preview" hook: opens the rename sheet on the selection and writes its
// window-number file.
void openRenamePreview(BrowserViewController& browser);
// The information panel's and the full view's tag colours after a settings change.
void refreshFullViewColours(BrowserViewController& browser);
// The "--uitest" run against this browser.
void runUITest(BrowserViewController& browser);
}  // namespace BrowserSeams
