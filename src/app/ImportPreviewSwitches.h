#pragma once
#include "automation/ImportPreviewOptions.h"
#include <QStringList>

// "--import-preview [stage] [--source <folder> | --no-card] [--main <folder>]
// [--backup <folder>] [--folder <name>]". A switch's value is the argument after its first
// occurrence, unless that is another switch: then it has none, so
// "--import-preview --source x" is the ready stage and starts nothing by itself.
namespace ImportPreviewSwitches {
// Never fails: a switch without its value leaves the option unset; folders are made absolute.
ImportPreviewOptions parse(const QStringList& arguments);
}  // namespace ImportPreviewSwitches
