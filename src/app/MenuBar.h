#pragma once
#include "app/ApplicationActions.h"
#include "browser/BrowserActions.h"
#include <QString>
#include <vector>

class BrowserWindow;
class QMenuBar;

// The menu bar of a browser window: the application menu, File, Edit, View, Window and
// Help. Application commands are the same actions in every window (ApplicationActions);
// photo and view commands are the actions of the browser in the window's current tab,
// so they reach that browser, and the items follow the tab on show.
//
// Main thread only.
namespace MenuBar {
// One line of a menu: an application command, a browser command, or a separator.
struct Item {
    enum class Kind { application, browser, separator } kind;
    AppCommand app{};
    BrowserCommand browser{};
};
struct Menu {
    QString title;  // with its mnemonic ("&File")
    std::vector<Item> items;
};
// The menus in order, top to bottom.
const std::vector<Menu>& table();

// Gives the window its menu bar, kept in step with the window's current tab.
QMenuBar* install(BrowserWindow* window, ApplicationActions& actions);
}  // namespace MenuBar
