#pragma once
#include "library/PhotoItem.h"
#include <QString>
#include <optional>
#include <vector>

namespace FolderScanner {
// Every regular file of a supported kind directly in the folder, in the order the file
// system lists them. Hidden files, sub-folders, links and names that are not valid
// UTF-8 are left out; a file that vanishes while listing is skipped. None when the
// folder itself cannot be listed (errno in *error).
std::optional<std::vector<PhotoRef>> list(const QString& folder, int* error = nullptr);
}
