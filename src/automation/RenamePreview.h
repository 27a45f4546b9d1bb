#pragma once

class BrowserViewController;

// "--rename-preview": the rename sheet over a browser, for a person or a screenshot to look
// at. Nothing is renamed unless someone answers the sheet.
namespace RenamePreview {
// Selects the first six photos shown, opens the rename sheet on them with a fixed template
// and writes the sheet's window-number file.
void show(BrowserViewController& browser);
}  // namespace RenamePreview
