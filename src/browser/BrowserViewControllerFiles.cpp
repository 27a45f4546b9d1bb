// The file commands of the browser: copy and move to another folder, rename, show in the
// file manager, edit in the chosen application and Move to Bin. Each is reached through
// its action (BrowserActions), which the bars, the photo menu, the menu bar and the keys
// share; the photos each acts on are the state's targetsForFiles and targetsForAction.
// The commands themselves are not part of this build yet: until they are, each does
// nothing, and the actions are enabled as the commands will need.
#include "browser/BrowserViewController.h"

void BrowserViewController::transfer(bool move) {}

void BrowserViewController::renamePhotos(std::optional<QString> templateText, std::optional<QString> sequence) {}

void BrowserViewController::revealInFileManager() {}

void BrowserViewController::editInApp() {}

void BrowserViewController::moveToBin() {}

QString BrowserViewController::editMenuTitle() const { return QStringLiteral("Edit in…"); }
