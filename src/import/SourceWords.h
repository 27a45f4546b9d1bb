#pragma once
#include "import/ImportModel.h"
#include <QString>

// How the receipt and the done screen name what was imported from: "the card" for a
// camera card, "the source folder" for a folder, so that "the folder" keeps meaning the
// import folder the copies went into. Any thread.
namespace SourceWords {
// "the card", "the source folder"
QString the(const ImportSource& source);
// "on the card", "in the source folder"
QString onThe(const ImportSource& source);
// "On the card", "In the source folder": a heading
QString headingOn(const ImportSource& source);
}  // namespace SourceWords
