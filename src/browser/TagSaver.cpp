#include "browser/TagSaver.h"
#include "browser/BrowserState.h"
#include "browser/KeptTagsMessage.h"
#include "library/Prefs.h"
#include <set>

TagSaver::TagSaver(BrowserState* state, QObject* parent) : QObject(parent), state_(state) {}

void TagSaver::save(const std::vector<PhotoRef>& photos, int tag, const std::optional<QString>& label) {
    if (photos.empty()) return;
    const std::uint64_t tagging = ++taggings_;
    std::vector<XmpStore::TagWrite> writes;
    for (const PhotoRef& photo : photos) {
        latest_[XmpStore::sidecarPath(photo->path)] = tagging;
        writes.push_back({photo->path, tag, label});
    }
    XmpStore::writeAll(std::move(writes), Prefs::shared().labelMap(), this,
                       [this, tagging](std::vector<XmpStore::Refusal> refused) { settle(tagging, refused); });
}

void TagSaver::settle(std::uint64_t tagging, const std::vector<XmpStore::Refusal>& refused) {
    // The refusals that still speak for their sidecar: where a later tagging of the same
    // sidecar is on its way, its outcome decides.
    std::map<QString, const XmpStore::Refusal*> bySidecar;
    for (const XmpStore::Refusal& r : refused) {
        const QString sidecar = XmpStore::sidecarPath(r.photoPath);
        const auto latest = latest_.find(sidecar);
        if (latest != latest_.end() && latest->second == tagging) bySidecar.emplace(sidecar, &r);
    }
    std::erase_if(latest_, [tagging](const auto& entry) { return entry.second == tagging; });
    if (bySidecar.empty()) return;

    // One pass over the folder: both halves of a pair share the sidecar, and both showed the
    // new tag.
    int kept = 0;
    std::set<const XmpStore::Refusal*> reverted;
    for (const PhotoRef& photo : state_->all()) {
        const auto found = bySidecar.find(XmpStore::sidecarPath(photo->path));
        if (found == bySidecar.end() || photo->tag == found->second->tagOnDisk) continue;
        photo->tag = found->second->tagOnDisk;
        ++kept;
        reverted.insert(found->second);
    }
    if (kept == 0) return;
    std::vector<XmpStore::Refusal> reasons;
    for (const XmpStore::Refusal& r : refused)
        if (reverted.count(&r)) reasons.push_back(r);

    // Photos that match the filter again come back into view, as after a tagging.
    if (!state_->filter().empty())
        state_->relist(BrowserState::Keep::currentPhoto);
    else
        state_->notePhotosEdited();
    if (onKeptOldTags) onKeptOldTags(KeptTagsMessage::text(kept, reasons));
}
