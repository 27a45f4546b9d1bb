#pragma once
#include <QString>

// The file-system primitives that keep photos safe. Each returns 0 or an errno value.
namespace SafeFiles {
// Gives `from` the name `to` only when nothing is there yet: renameat2 with
// RENAME_NOREPLACE, else link + unlink where the file system refuses that, else a
// check followed by rename where neither exists (FAT, some network file systems).
int renameNoReplace(const QString& from, const QString& to);
// fsync of a file by path, and of a folder (after a rename inside it).
int syncFile(const QString& path);
int syncFolder(const QString& folder);
// errno text as a sentence fragment ("No space left on device").
QString errorText(int err);
}  // namespace SafeFiles
