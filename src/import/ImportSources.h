#pragma once
#include "import/ImportModel.h"

// The source for a folder the user names (the folder panel, the preview's "--source").
// Any thread: reads the mount table and the card test; never fails.
namespace ImportSources {
// A card source when the folder is the root of a mounted camera card, named and known
// by its volume; any other folder, also one inside a card or on a drive that holds a
// "DCIM" deeper down, is a plain folder source named after its last component. Only a
// card's root makes a card: a card source is ejected after the import as a whole drive.
ImportSource forFolder(const QString& path);
}  // namespace ImportSources
