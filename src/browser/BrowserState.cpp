/*
 * Turns the listed photos into the shown list, and keeps the current index, the selection and the
 * filmstrip in step with it. A new listing, filter or sort ends in `rebuild`, which filters and
 * sorts `all_` into `visible_`, finds the remembered photos again by pointer and then refreshes
 * the filmstrip. Indices mean something only against the present `visible_`, so `rebuild` and
 * `setMode` take a snapshot before they touch anything. They compare it with the settled state at
 * the end, and signal the current photo or the selection only when it differs.
 */
#include "browser/BrowserState.h"
#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {
// The filmstrip for an unlimited view: three photos give 0, 1, 2.
std::vector<int> identity(size_t count) {
    std::vector<int> out(count);
    std::iota(out.begin(), out.end(), 0);
    return out;
}
}  // namespace

BrowserState::BrowserState(SortKey sortKey, bool ascending, QObject* parent)
    : QObject(parent), sortKey_(sortKey), ascending_(ascending) {}

void BrowserState::setFolder(const QString& folder) {
    if (folder_ == folder) return;
    folder_ = folder;
    Q_EMIT folderChanged();
}

void BrowserState::setListingError(int error) {
    if (error == listingError_) return;
    listingError_ = error;
    Q_EMIT listingErrorChanged();
}

void BrowserState::setAll(std::vector<PhotoRef> all, Keep keep) {
    all_ = std::move(all);
    rebuild(keep);
}

void BrowserState::relist(Keep keep) { rebuild(keep); }

void BrowserState::replacePhotos(const Replacements& replacements) {
    auto swap = [&replacements](std::vector<PhotoRef>& list) {
        for (PhotoRef& item : list)
            if (auto it = replacements.find(item.get()); it != replacements.end()) item = it->second;
    };
    swap(all_);
    // The full view's own list must change too: `refreshFilm` looks its photos up by path, so one
    // kept under its old name would drop out of the strip.
    if (fullItems_) swap(*fullItems_);
    // `visible_` still holds the old objects, so the map goes along to lead the current photo and
    // the selection to their successors.
    rebuild(Keep::currentPhoto, replacements);
}

void BrowserState::notePhotosEdited() { Q_EMIT photosEdited(); }

void BrowserState::setFilter(std::set<int> filter) {
    if (filter == filter_) return;
    filter_ = std::move(filter);
    // Slots of this signal still see the old `visible_`; `photosChanged` follows from the rebuild.
    Q_EMIT filterChanged();
    rebuild(Keep::currentPhoto);
}

void BrowserState::setSort(SortKey key, bool ascending) {
    if (key == sortKey_ && ascending == ascending_) return;
    sortKey_ = key;
    ascending_ = ascending;
    Q_EMIT sortChanged();
    rebuild(Keep::currentPhoto);
}

void BrowserState::setCurrent(int index) {
    if (index == current_) return;
    current_ = index;
    Q_EMIT currentChanged();
}

bool BrowserState::isSelected(int index) const {
    return std::binary_search(selection_.begin(), selection_.end(), index);
}

void BrowserState::setSelection(std::vector<int> indices) {
    // Keeps `selection_` valid, ascending and free of duplicates, which the binary search in
    // `isSelected` relies on. With six photos, {5, 2, 2, -1} becomes {2, 5}.
    std::erase_if(indices, [this](int i) { return !validIndex(i); });
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (indices == selection_) return;
    selection_ = std::move(indices);
    Q_EMIT selectionChanged();
}

void BrowserState::selectRange(int from, int to, bool adding) {
    std::vector<int> next = adding ? selection_ : std::vector<int>{};
    // The ends may come in either order, and overlaps are left to `setSelection`: adding 5 to 3 to
    // {4} gives {3, 4, 5}.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i) next.push_back(i);
    setSelection(std::move(next));
}

void BrowserState::setMode(ViewMode mode) {
    const Snapshot before = snapshot();
    if (mode == ViewMode::full) {
        if (selection_.size() >= 2) {
            // Kept as photos, not indices, so that the limit survives a new sort or filter.
            fullItems_ = photosAt(selection_);
            if (!isSelected(current_)) current_ = selection_.front();
        } else {
            fullItems_.reset();
        }
    } else {
        fullItems_.reset();
        // A selection without the current photo is replaced by it: {2, 5} with current 3 becomes
        // {3}.
        if (validIndex(current_) && !isSelected(current_)) selection_ = {current_};
    }
    mode_ = mode;
    refreshFilm();
    Q_EMIT modeChanged();
    announce(before);
}

std::optional<int> BrowserState::filmPosition(int index) const {
    const auto at = std::find(film_.begin(), film_.end(), index);
    if (at == film_.end()) return std::nullopt;
    return int(at - film_.begin());
}

std::vector<PhotoRef> BrowserState::targetsForFiles() const {
    // Stepping with `setCurrent` leaves the selection behind, so in the full view a single
    // selected photo does not count: with {2} selected and photo 5 current, photo 5 is the target.
    const bool useSelection = mode_ == ViewMode::grid ? !selection_.empty() : selection_.size() >= 2;
    if (useSelection) return photosAt(selection_);
    if (validIndex(current_)) return {visible_[size_t(current_)]};
    return {};
}

std::vector<PhotoRef> BrowserState::targetsForAction() const {
    if (mode_ == ViewMode::grid) return targetsForFiles();
    if (validIndex(current_)) return {visible_[size_t(current_)]};
    return {};
}

std::vector<int> BrowserState::tagTargets() const {
    if (mode_ == ViewMode::grid && !selection_.empty()) return selection_;
    if (validIndex(current_)) return {current_};
    return {};
}

BrowserState::Snapshot BrowserState::snapshot() const {
    Snapshot s{current_, currentPhoto(), selection_, {}};
    // Plain pointers suffice, as they are only compared and looked up, never followed.
    for (int i : selection_) s.selectedPhotos.push_back(visible_[size_t(i)].get());
    return s;
}

void BrowserState::announce(const Snapshot& before) {
    // The index alone is not enough: when a photo is removed, the same index can name the one
    // after it.
    if (before.current != current_ || before.currentPhoto != currentPhoto()) Q_EMIT currentChanged();
    std::vector<const PhotoItem*> selectedPhotos;
    for (int i : selection_) selectedPhotos.push_back(visible_[size_t(i)].get());
    if (before.selection != selection_ || before.selectedPhotos != selectedPhotos) Q_EMIT selectionChanged();
}

void BrowserState::rebuild(Keep keep, const Replacements& replaced) {
    const Snapshot before = snapshot();
    auto follow = [&replaced](const PhotoItem* item) {
        const auto it = replaced.find(item);
        return it != replaced.end() ? it->second.get() : item;
    };
    // Must be read before `visible_` is replaced below, while `current_` still points into the old
    // list.
    const PhotoItem* remembered = keep == Keep::currentPhoto ? follow(currentPhoto().get()) : nullptr;
    std::unordered_set<const PhotoItem*> selected;
    if (keep != Keep::nothing)
        for (const PhotoItem* item : before.selectedPhotos) selected.insert(follow(item));
    if (keep == Keep::nothing) current_ = 0;

    std::vector<PhotoRef> filtered;
    if (filter_.empty()) {
        filtered = all_;
    } else {
        for (const auto& item : all_)
            if (filter_.count(item->tag)) filtered.push_back(item);
    }
    visible_ = Sorter::sort(filtered, sortKey_, ascending_);

    const int count = int(visible_.size());
    const auto found = remembered ? std::find_if(visible_.begin(), visible_.end(),
                                                 [remembered](const PhotoRef& p) { return p.get() == remembered; })
                                  : visible_.end();
    // A photo that is gone, or not remembered, leaves the index where it was, cut to the list:
    // index 4 with four photos left becomes 3, and an empty list gives 0.
    current_ = found != visible_.end() ? int(found - visible_.begin()) : std::max(0, std::min(current_, count - 1));
    selection_.clear();
    // Walking the new list in order leaves `selection_` ascending without a sort.
    for (int i = 0; i < count; ++i)
        if (selected.count(visible_[size_t(i)].get())) selection_.push_back(i);
    // While any photo is shown, a rebuild leaves at least one selected.
    if (selection_.empty() && count > 0) selection_.push_back(current_);
    refreshFilm();
    Q_EMIT photosChanged();
    announce(before);
}

void BrowserState::refreshFilm() {
    if (mode_ != ViewMode::full || !fullItems_) {
        film_ = identity(visible_.size());
        return;
    }
    std::unordered_map<QString, int> byPath;
    // Should a path occur twice, the first index is kept.
    for (int i = 0; i < int(visible_.size()); ++i) byPath.emplace(visible_[size_t(i)]->path, i);
    film_.clear();
    // The strip keeps the order of `fullItems_`, even when the list is sorted anew.
    for (const auto& item : *fullItems_) {
        auto it = byPath.find(item->path);
        if (it != byPath.end()) film_.push_back(it->second);
    }
    if (film_.empty()) {
        // None of the chosen photos is shown any more: the whole folder again.
        fullItems_.reset();
        film_ = identity(visible_.size());
    } else if (!filmPosition(current_)) {
        // The current photo must be in the strip: with {1, 4, 6}, current 5 moves on to 6, and 7
        // falls back to 6. No signal is sent here; the caller's `announce` reports the move.
        const auto next = std::find_if(film_.begin(), film_.end(), [this](int i) { return i > current_; });
        current_ = next != film_.end() ? *next : film_.back();
    }
}

std::vector<PhotoRef> BrowserState::photosAt(const std::vector<int>& indices) const {
    std::vector<PhotoRef> out;
    out.reserve(indices.size());
    for (int i : indices)
        if (validIndex(i)) out.push_back(visible_[size_t(i)]);
    return out;
}
