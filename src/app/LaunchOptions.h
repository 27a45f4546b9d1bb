#pragma once
#include "browser/ViewMode.h"
#include "selftest/TestModes.h"
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks: a mode that ends before any window, or what it asks of the
// first browser window.
struct LaunchOptions {
    // "--selftest", "--import-test <card> <main> <backup> [--expect-new N] [--eject]" and
    // "--bench <folder>": each runs instead of the application.
    TestModes::Request testModes;

    std::optional<QString> folder;   // "--open <folder>", made absolute
    ViewMode view = ViewMode::grid;  // "--view full"
    std::optional<QSizeF> size;      // "--size 1200x800": content size of browser windows

    // Automated runs, each a switch of its own.
    bool uiTest = false;           // "--uitest": runs the UI test in the first window
    bool renamePreview = false;    // "--rename-preview": shows the rename sheet instead
    bool debugLayout = false;      // "--debug-layout": reports window and sidebar layout
    bool demo = false;             // "--demo": leaves the home folder out of Locations
    bool updateTest = false;       // "--update-test"
    bool importPreview = false;    // "--import-preview" (ImportPreviewOptions has the rest)
    bool feedbackPreview = false;  // "--feedback-preview"
    bool settingsPreview = false;  // "--settings-preview"
    // Any of "--open", "--view", "--size", "--uitest", "--debug-layout", "--update-test" and
    // the three preview switches, with or without a value: an automated run has no updater
    // and no card watching, and keeps to itself instead of handing over to a running copy.
    bool automated = false;

    // "--uitest" without "--rename-preview", which takes its place in a browser.
    bool runsUITest() const { return uiTest && !renamePreview; }

    // Never fails: unknown arguments are skipped, a malformed size leaves none.
    static LaunchOptions parse(const QStringList& arguments);
};
