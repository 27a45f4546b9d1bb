#pragma once
#include "import/ImportModel.h"
#include "platform/Volumes.h"
#include <optional>
#include <vector>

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
// The answer is cached per mounting: another volume mounted at the same place (a stick
// taken out, a card put in) is tested afresh, even before the cache is emptied.
bool isOnCard(const QString& path);
// Empties that cache; the shell does on every mount and unmount. Any thread.
void forgetAll();
}  // namespace Cards
