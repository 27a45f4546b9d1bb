#include "automation/RenamePreview.h"
#include "browser/BrowserFileCommands.h"
#include "browser/BrowserViewController.h"
#include "platform/WindowIdFile.h"
#include <QDialog>
#include <algorithm>

namespace RenamePreview {
void show(BrowserViewController& browser) {
    BrowserState& state = *browser.state;
    std::vector<int> first;
    for (int i = 0; i < std::min<int>(int(state.visible().size()), 6); ++i) first.push_back(i);
    state.setSelection(first);
    BrowserFileCommands& files = *browser.findChild<BrowserFileCommands*>();
    files.renamePhotos(QStringLiteral("ivy-marsh-1{filenamebase:-4}"), QStringLiteral("0001"));
    // A failed write is ignored: the sheet is there for a person to look at all the same.
    if (files.renameSheet) WindowIdFile::writeOwn(WindowIdFile::rename, files.renameSheet->winId());
}
}  // namespace RenamePreview
