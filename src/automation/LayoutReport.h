#pragma once

class BrowserViewController;
class SidebarController;

// "--debug-layout": where a browser window and its parts ended up, on standard error, for
// the whole-program tests to check and to find the window for a screenshot.
namespace LayoutReport {
// Writes the browser's report 6 s after it first appears, and the sidebar's each time its
// tree settles.
void follow(BrowserViewController& browser);
// Two lines ("window … screen …", "gridScroll … clip … grid … item …") and the window-number
// file of the browser's window.
void writeBrowser(BrowserViewController& browser);
// The selection, the folder rows shown (centre in window coordinates) and the LOCATIONS
// entries, one line each; nothing while the sidebar's window is hidden.
void writeSidebar(const SidebarController& sidebar);
}  // namespace LayoutReport
