// Copy and move from the browser.
// PLACEHOLDER: the file commands replace this file. Until then the buttons do nothing.
#include "browser/BrowserViewController.h"

void BrowserViewController::menuCopy() {}
void BrowserViewController::menuMove() {}
