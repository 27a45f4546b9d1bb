#pragma once
#include <QString>
#include <functional>
#include <memory>

// What the owner of an import window hears of it, and what it lends it. Set by the owner;
// called on the main thread at the end of an import.
struct ImportWindowHooks {
    std::function<void(const QString& folder)> onOpenFolder;
    std::function<void(const QString& cardRoot)> onReleaseCard;  // just before the eject
    std::function<void()> afterStop;  // cleared, then called once, when the import ends
    // What keeps the computer awake during an import; none: the system's sleep inhibitor.
    std::function<std::shared_ptr<void>(const QString& reason)> keepAwake;
};
