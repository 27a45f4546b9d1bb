#pragma once
#include <QString>

class BrowserViewController;

// The places where the browser meets work of other parts: the folder sidebar, the
// information panel's colours, the UI test and the image pipeline's thumbnail queue.
namespace BrowserSeams {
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
