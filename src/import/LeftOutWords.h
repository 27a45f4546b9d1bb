#pragma once
#include "import/ImportModel.h"
#include <QString>
#include <vector>

// How the import window and the receipt speak of the files an import
// leaves out because no name could be given to them in a folder: grouped by why, each group
// with its reason and what the photographer can do about it, since another try alone
// changes none of that. Any thread.
namespace LeftOutWords {
struct Group {
    LeftOut::Cause cause = LeftOut::noFreeName;
    std::vector<int> files;  // ascending
    bool operator==(const Group&) const = default;
};
// The plan's left-out files by why: letter case, then no free name, then a name that isn't
// text; a group only where there are such files.
// Without `except` (ascending): new files an import tried to copy and didn't, which another
// try may copy and which are told of as such.
std::vector<Group> groups(const ImportPlan& plan, const std::vector<int>& except = {});

// "names on the card differ only in letter case (IMG_0001.JPG, IMG_0001.jpg)", "every
// numbered name for them is taken in the folder", "its name isn’t valid UTF-8 text".
QString reason(const ImportPlan& plan, const Group& group);
// "rename one on the card", "choose another folder name", "rename them on the card".
QString remedy(const ImportPlan& plan, const Group& group);
// The reason in a few words, without names: "names differ only in letter case".
QString briefReason(const Group& group);
// "3 files can’t be copied: <reason>. <Remedy>, then import again.", naming the file
// when there is one.
QString sentence(const ImportPlan& plan, const Group& group);
}  // namespace LeftOutWords
