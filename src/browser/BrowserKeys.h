#pragma once
#include "browser/BrowserCommand.h"
#include "browser/ViewMode.h"
#include <optional>

class QKeyEvent;

// What a key asks of a browser: mostly one of its commands, run through its actions as a
// menu would run it; a few keys make moves only a key makes.
struct BrowserKey {
    enum class Kind {
        command,      // `command`
        swallowed,    // taken and ignored (a held tag key tags once)
        playOrPause,  // the video in the full view
        openFilling,  // the full view on the current photo, filling the space
        moveInGrid,   // the arrow `key` moves the current photo, `extend` with Shift
    };
    Kind kind = Kind::command;
    BrowserCommand command = BrowserCommand::open;
    int key = 0;
    bool extend = false;
};

// The browser's key table: single keys, and Ctrl with a key where the browser answers it
// before the menus. Nothing for a key the browser leaves alone.
namespace BrowserKeys {
std::optional<BrowserKey> lookup(const QKeyEvent& event, ViewMode mode);
}  // namespace BrowserKeys
