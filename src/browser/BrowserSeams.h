#pragma once
#include <QString>

class BrowserViewController;

// The places where the browser meets work that is not part of this build yet (the folder
// sidebar, the information panel and the UI test), and the image
// pipeline's thumbnail queue. Each does only what can honestly be done without that work, and the
// work that arrives fills in its body here.
namespace BrowserSeams {
// The sidebar selects the folder's entry without opening it again.
void revealInSidebar(BrowserViewController& browser, const QString& folder);
// Every browser's queued thumbnail work is dropped when a card is released.
void cancelThumbnails();
// A folder may have appeared in `parent` (a copy or move went into a new folder there):
// the sidebar lists the subfolders of that entry afresh when it shows it.
void folderAdded(BrowserViewController& browser, const QString& parent);
// The information panel's and the full view's tag colours after a settings change.
void refreshFullViewColours(BrowserViewController& browser);
// The "--uitest" run against this browser.
void runUITest(BrowserViewController& browser);
}  // namespace BrowserSeams
