#pragma once
#include "browser/ViewMode.h"
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks of the first browser window.
struct LaunchOptions {
    std::optional<QString> folder;   // "--open <folder>", made absolute
    ViewMode view = ViewMode::grid;  // "--view full"
    std::optional<QSizeF> size;      // "--size 1200x800": content size of browser windows

    // Never fails: unknown arguments are skipped, a malformed size leaves none.
    static LaunchOptions parse(const QStringList& arguments);
};

// Switches whose presence marks an automated run: no updater and no card watching, and
// the run keeps to itself instead of handing over to a running copy.
const QStringList& automationSwitches();
bool isAutomated(const QStringList& arguments);
// "--uitest" without "--rename-preview", which takes its place in a browser.
bool runsUITest(const QStringList& arguments);
