#pragma once
#include "automation/ImportPreviewOptions.h"
#include "browser/ViewMode.h"
#include "selftest/TestModes.h"
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks: an answer printed before anything starts, a mode that ends
// before any window, or what it asks of the first window. The switches are those of
// LaunchSwitches.
struct LaunchOptions {
    // "--help" and "--version" are answered and end the run; so is a command line that
    // cannot be read (`problem` says why).
    enum class Answer { run, help, version, refused };
    Answer answer = Answer::run;
    QString problem;  // "unknown switch “--opne”", when refused

    // "--selftest", "--import-test <card> <main> <backup> [--expect-new N] [--eject]" and
    // "--bench <folder>": each runs instead of the application.
    TestModes::Request testModes;

    std::optional<QString> folder;   // "--open <folder>", made absolute
    // A folder given without a switch (or its "file:" address), made absolute: a camera
    // card, or a folder on one, opens the import window on that card; any other folder is
    // the first window's. The desktop's offer for a card put in gives its mount point so.
    std::optional<QString> cardOrFolder;
    ViewMode view = ViewMode::grid;  // "--view full"
    std::optional<QSizeF> size;      // "--size 1200x800": content size of browser windows

    // Automated runs, each a switch of its own.
    bool uiTest = false;           // "--uitest": runs the UI test in the first window
    bool renamePreview = false;    // "--rename-preview": shows the rename sheet instead
    bool debugLayout = false;      // "--debug-layout": reports window and sidebar layout
    bool demo = false;             // "--demo": leaves the home folder out of Locations
    bool updateTest = false;       // "--update-test"
    bool importPreview = false;    // "--import-preview"
    ImportPreviewOptions importPreviewOptions;  // its stage and the switches that go with it
    bool feedbackPreview = false;  // "--feedback-preview"
    bool settingsPreview = false;  // "--settings-preview"
    // Any of "--open", "--view", "--size", "--uitest", "--debug-layout", "--update-test" and
    // the three preview switches: an automated run has no updater and no card watching,
    // and keeps to itself instead of handing over to a running copy.
    bool automated = false;

    // "--uitest" without "--rename-preview", which takes its place in a browser.
    bool runsUITest() const { return uiTest && !renamePreview; }

    // Reads the arguments after the program path in order. A switch that occurs again
    // overrides the earlier value. The first "--help" or "--version", unknown switch,
    // switch without its value or with a value it does not take, or argument that is no
    // folder ends the reading; so does a second folder. A folder together with a mode that
    // runs instead of the windows (a test mode, the update test, a preview) is refused.
    static LaunchOptions parse(const QStringList& arguments);
};
