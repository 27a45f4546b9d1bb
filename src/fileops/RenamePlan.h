#pragma once
#include "fileops/RenameProblem.h"
#include "library/PhotoItem.h"
#include <QString>
#include <optional>
#include <vector>

// The planned rename of a selection: every photo's new name, whether it is allowed, and
// the file moves (tag files included) that carry it out. The photos that share a tag file
// with a selected one (the JPEG of a RAW) are renamed with it, so that the tag file can go
// with them all. Reads folder listings, never changes anything on disk.
struct RenamePlan {
    struct Entry {
        PhotoRef item;
        QString newName;                 // extension included; the old name when the template failed
        std::optional<QString> problem;  // why the photo cannot get newName
    };

    // One per photo, in the order given, each unselected partner right after its
    // selected photo.
    std::vector<Entry> entries;
    std::optional<QString> problem;  // a template or sequence error; then there are no moves
    std::vector<FileMove> moves;     // each renamed photo, then its shot's tag file when that moves

    static RenamePlan make(const std::vector<PhotoRef>& photos, const QString& templ,
                           const QString& sequenceText);

    bool canRename() const;
    // The one-line summary of what is wrong; none when nothing is.
    std::optional<QString> firstProblem() const;
};
