#pragma once
#include <QString>

class BrowserViewController;

// The places where the browser meets work that is not part of this build yet (the rename
// sheet and the UI test), the information panel's colours, and the image
// pipeline's thumbnail queue. Each does only what can honestly be done without that work, and the
// work that arrives fills in its body here.
namespace BrowserSeams {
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
