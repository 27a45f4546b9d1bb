#pragma once

class BrowserViewController;

// The automated runs a launch can ask of its browsers, each off unless asked.
struct BrowserRuns {
    bool uiTest = false;         // the first browser: the UI test, 4 s after its folder is shown
    bool renamePreview = false;  // instead of the UI test: the rename sheet, after 2 s
    bool layoutReport = false;   // every browser: its window's and sidebar's geometry
};

// Each function takes a browser made but not yet shown; what it schedules waits for the
// browser's own announcements (shown, folder loaded). Main thread only.
namespace BrowserAutomation {
// What every browser of the run does (the layout report).
void attach(BrowserViewController& browser, const BrowserRuns& runs);
// What the first browser does besides: the UI test or the rename preview, after its first
// folder load only.
void attachFirst(BrowserViewController& browser, const BrowserRuns& runs);
}  // namespace BrowserAutomation
