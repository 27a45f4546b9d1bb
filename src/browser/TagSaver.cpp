#include "browser/TagSaver.h"
#include "browser/BrowserState.h"
#include "library/Prefs.h"
#include <algorithm>

namespace {
// Names beyond these make the message too long to read at a glance.
constexpr size_t namedReasons = 3;
}  // namespace

TagSaver::TagSaver(BrowserState* state, QObject* parent) : QObject(parent), state_(state) {}

void TagSaver::save(const std::vector<PhotoRef>& photos, int tag, const std::optional<QString>& label) {
    if (photos.empty()) return;
    const std::uint64_t tagging = ++taggings_;
    std::vector<XMPStore::TagWrite> writes;
    for (const PhotoRef& photo : photos) {
        latest_[XMPStore::sidecarPath(photo->path)] = tagging;
        writes.push_back({photo->path, tag, label});
    }
    XMPStore::writeAll(std::move(writes), Prefs::shared().labelMap(), this,
                       [this, tagging](std::vector<XMPStore::Refusal> refused) { settle(tagging, refused); });
}

void TagSaver::settle(std::uint64_t tagging, const std::vector<XMPStore::Refusal>& refused) {
    int kept = 0;
    std::vector<QString> reasons;
    for (const XMPStore::Refusal& r : refused) {
        const QString sidecar = XMPStore::sidecarPath(r.photoPath);
        // A later tagging of the same sidecar is still on its way: its outcome decides.
        const auto latest = latest_.find(sidecar);
        if (latest == latest_.end() || latest->second != tagging) continue;
        // Both halves of a pair share the sidecar, and both showed the new tag.
        bool changed = false;
        for (const PhotoRef& photo : state_->all()) {
            if (photo->tag == r.tagOnDisk || XMPStore::sidecarPath(photo->path) != sidecar) continue;
            photo->tag = r.tagOnDisk;
            ++kept;
            changed = true;
        }
        if (changed) reasons.push_back(r.reason);
    }
    std::erase_if(latest_, [tagging](const auto& entry) { return entry.second == tagging; });
    if (kept == 0) return;

    // Photos that match the filter again come back into view, as after a tagging.
    if (!state_->filter().empty())
        state_->relist(BrowserState::Keep::currentPhoto);
    else
        state_->notePhotosEdited();
    if (onKeptOldTags) onKeptOldTags(message(kept, reasons));
}

QString TagSaver::message(int photos, const std::vector<QString>& reasons) {
    QString text = photos == 1 ? QStringLiteral("1 photo kept its old tag: ")
                               : QString::number(photos) + QStringLiteral(" photos kept their old tag: ");
    const size_t named = std::min(reasons.size(), namedReasons);
    for (size_t i = 0; i < named; ++i) {
        if (i > 0) text += QStringLiteral(", ");
        text += reasons[i];
    }
    if (reasons.size() > named) text += QStringLiteral(", …");
    return text;
}
