#pragma once
#include "import/ImportFailure.h"
#include "import/ImportFiles.h"
#include <QString>

// A drive may refuse one name and take every other: FUSE exFAT answers "No such file or
// directory" for a name holding a backslash. Whether a create or a rename failed for the
// name or for the drive is told by what the drive does with a plain name in the same
// folder, since the error number alone says neither. Engine thread.
namespace NameRefusal {
// Creates, renames and removes a hidden, plainly named file in `folder`, through `files`;
// true when the drive did all of that. It is named as a temporary copy, so the next import
// clears a leftover of it once this process has ended.
bool takesPlainNames(ImportFiles& files, const QString& folder);

// The failure of a create or rename in `folder` that failed with `err`: `refused`, for
// this file alone, with `nameText` when the drive takes plain names; else a `write`
// failure of the whole drive with `driveText`.
ImportFailure judge(ImportFiles& files, const QString& folder, int err, const QString& nameText,
                    const QString& driveText);
}  // namespace NameRefusal
