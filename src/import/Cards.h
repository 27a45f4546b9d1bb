#pragma once
#include "import/ImportModel.h"
#include "platform/Volumes.h"
#include <QHash>
#include <mutex>

// Which mounted volumes are camera cards. Photos on a card are read-only everywhere in
// the program: the browser and the import window ask isOnCard before acting.
namespace Cards {
// The card at a volume's root: not the root file system; removable, ejectable or not
// internal; a "DCIM" folder at its root. None otherwise, and when the volume's
// properties cannot be read.
std::optional<ImportSource> source(const QString& volumeRoot);
// The cards among the visible mounted volumes, in mount order.
std::vector<ImportSource> mounted();
// The first of them, if any.
std::optional<ImportSource> firstMounted();
// True when the volume holding `path` is a card. A volume whose properties cannot be
// read but that has "DCIM" at its root counts as a card (the answer guards writes).
// Cached per mounting in `known`: another volume mounted at the same place (a stick taken
// out, a card put in) is tested afresh, even before the cache is emptied.
bool isOnCard(const QString& path);

// The answer of the card test for one mounting.
struct Known {
    MountInstance mount;
    bool card = false;
};
// The per-volume cache (mount point -> its mounting and answer) and its lock. The shell
// empties it on every mount and unmount.
extern std::mutex lock;
extern QHash<QString, Known> known;
void forgetAll();  // empties `known` under `lock`
}  // namespace Cards
