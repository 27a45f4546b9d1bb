#pragma once
#include "library/PhotoItem.h"
#include "library/XmpStore.h"
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class BrowserState;

// Takes the tags of a tagging to the photos' sidecars and keeps the browser honest about
// them: a photo whose sidecar refuses the write goes back, in the state, to the tag its
// sidecar holds (so every view that follows the state shows it again), and the user is
// told once per tagging which photos kept their old tag and why.
//
// Main thread; the writes run one after another on the sidecar queue, and their outcome
// comes back here. A photo no longer listed when it does (another folder, a rename) is
// left alone: reading its folder gives it the tag on disk anyway.
class TagSaver : public QObject {
    Q_OBJECT
public:
    explicit TagSaver(BrowserState* state, QObject* parent = nullptr);

    // Queues the writes of one tagging, one photo per sidecar, in order. Main thread.
    void save(const std::vector<PhotoRef>& photos, int tag, const std::optional<QString>& label);

    // Told the message of a tagging some of whose photos kept their old tag
    // (KeptTagsMessage).
    std::function<void(const QString& message)> onKeptOldTags;

private:
    void settle(std::uint64_t tagging, const std::vector<XmpStore::Refusal>& refused);

    BrowserState* const state_;
    std::uint64_t taggings_ = 0;
    // The latest tagging that queued a write to each sidecar, by its path: only that
    // tagging's outcome says what the sidecar holds.
    std::map<QString, std::uint64_t> latest_;
};
