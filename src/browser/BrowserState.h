#pragma once
#include "browser/ViewMode.h"
#include "library/PhotoItem.h"
#include "library/Sorter.h"
#include <QObject>
#include <QString>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

// What one browser shows, in one place: the folder, its photos and those shown, the
// filter and the sort that make them, the current photo, the selection and the view mode
// with the photos the full view steps through. Every change goes through a setter that
// announces it with one signal, after the state is whole again, so the status line, the
// grid, the filmstrip, the information panel and the commands follow it without being told
// by hand. The rules of the selection and the current photo live here and are tested
// without a window; views and disk are someone else's.
//
// Main thread only. Indices into `visible()` are "visible indices"; every one handed in is
// checked, and one that is out of range selects nothing.
class BrowserState : public QObject {
    Q_OBJECT
public:
    BrowserState(SortKey sortKey, bool ascending, QObject* parent = nullptr);

    // The folder shown: none before the first load.
    const std::optional<QString>& folder() const { return folder_; }
    void setFolder(const QString& folder);

    // Why the folder could not be listed (an errno: it is not there, or cannot be read);
    // 0 when it was.
    int listingError() const { return listingError_; }
    void setListingError(int error);

    // Every listed photo of the folder in listing order, and those shown: `all` through the
    // filter, sorted.
    const std::vector<PhotoRef>& all() const { return all_; }
    const std::vector<PhotoRef>& visible() const { return visible_; }
    bool validIndex(int i) const { return i >= 0 && i < int(visible_.size()); }

    // What a rebuilt list keeps: the current photo (it moves with its place in the new
    // order), the current position (the photo after a removed one becomes current), or
    // nothing (a fresh folder: the first photo, nothing selected but it). The selected
    // photos stay selected unless nothing is kept.
    enum class Keep { currentPhoto, position, nothing };
    // A new listing of the folder (a load, a rescan, photos moved, binned or renamed).
    void setAll(std::vector<PhotoRef> all, Keep keep);
    // The same photos listed again: their tags or capture times changed what is shown.
    void relist(Keep keep);
    // Photos that changed names are new objects: each old one is replaced by its new one in
    // every list, in place, and the current photo and the selection follow them.
    using Replacements = std::unordered_map<const PhotoItem*, PhotoRef>;
    void replacePhotos(const Replacements& replacements);
    // Tags or other facts of shown photos changed in place; the list is as it was.
    void notePhotosEdited();

    // Tag numbers shown, 0 standing for untagged; empty shows every photo.
    const std::set<int>& filter() const { return filter_; }
    void setFilter(std::set<int> filter);
    SortKey sortKey() const { return sortKey_; }
    bool ascending() const { return ascending_; }
    void setSort(SortKey key, bool ascending);

    // The visible index of the current photo: valid whenever a photo is shown, else 0.
    int current() const { return current_; }
    // The current photo, or null when `current` is not a valid visible index.
    PhotoRef currentPhoto() const { return validIndex(current_) ? visible_[size_t(current_)] : nullptr; }
    void setCurrent(int index);

    // The selected visible indices, ascending.
    const std::vector<int>& selection() const { return selection_; }
    bool isSelected(int index) const;
    void setSelection(std::vector<int> indices);
    // Every item from `from` to `to`, joined to the selection when adding.
    void selectRange(int from, int to, bool adding);

    ViewMode mode() const { return mode_; }
    // Entering the full view with two or more photos selected limits it to them (and makes
    // the first of them current unless the current photo is among them); back in the grid
    // the current photo is selected when nothing else is. Announced also when the mode
    // stays: the views are laid out for it again.
    void setMode(ViewMode mode);
    // The photos the full view is limited to, while it is.
    const std::optional<std::vector<PhotoRef>>& fullItems() const { return fullItems_; }
    // The visible indices the filmstrip shows, in its order: every one, or those of
    // `fullItems`.
    const std::vector<int>& film() const { return film_; }
    // Where a visible index stands in the filmstrip.
    std::optional<int> filmPosition(int index) const;

    // The photos a command acts on. Files (copy, move, reveal, rename): the selection, or the
    // current photo when nothing is selected; in the full view the selection only when it
    // holds two or more. Action (edit in, move to Bin): in the full view only the photo
    // shown. Tag: the selection or the current photo in the grid, the photo shown in the
    // full view.
    std::vector<PhotoRef> targetsForFiles() const;
    std::vector<PhotoRef> targetsForAction() const;
    std::vector<int> tagTargets() const;

Q_SIGNALS:
    void folderChanged();
    void listingErrorChanged();
    // `visible` was rebuilt: every visible index may name another photo now. Announced
    // before the current photo and the selection that follow from it.
    void photosChanged();
    // Tags or other facts of photos changed, the list did not.
    void photosEdited();
    void filterChanged();
    void sortChanged();
    // The current index or the photo at it changed.
    void currentChanged();
    void selectionChanged();
    void modeChanged();

private:
    struct Snapshot {
        int current;
        PhotoRef currentPhoto;
        std::vector<int> selection;
        std::vector<const PhotoItem*> selectedPhotos;
    };
    Snapshot snapshot() const;
    // Announces what differs from `before`, the current photo first.
    void announce(const Snapshot& before);
    void rebuild(Keep keep, const Replacements& replaced = {});
    void refreshFilm();
    std::vector<PhotoRef> photosAt(const std::vector<int>& indices) const;

    std::optional<QString> folder_;
    int listingError_ = 0;
    std::vector<PhotoRef> all_;
    std::vector<PhotoRef> visible_;
    std::set<int> filter_;
    SortKey sortKey_;
    bool ascending_;
    int current_ = 0;
    std::vector<int> selection_;
    ViewMode mode_ = ViewMode::grid;
    std::optional<std::vector<PhotoRef>> fullItems_;
    std::vector<int> film_;
};
