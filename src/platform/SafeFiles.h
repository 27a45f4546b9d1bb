#pragma once
#include <QByteArray>
#include <QString>

// The file-system primitives that keep photos safe. Each returns 0 or an errno value.
namespace SafeFiles {
// Gives `from` the name `to` only when nothing is there yet: renameat2 with
// RENAME_NOREPLACE, else link + unlink where the file system refuses that, else a
// check followed by rename where neither exists (FAT, some network file systems).
int renameNoReplace(const QString& from, const QString& to);
// The two steps that a file system may refuse, each returning 0 or an errno value; tests
// replace them to play such a file system.
struct RenameSteps {
    int (*exclusiveRename)(const char* from, const char* to);
    int (*hardLink)(const char* from, const char* to);
};
int renameNoReplace(const QString& from, const QString& to, const RenameSteps& steps);
// Writes every byte to the open file `fd`, then syncs and closes it, whatever happens.
int fillAndClose(int fd, const QByteArray& bytes);
// fsync of a folder (after a rename inside it).
int syncFolder(const QString& folder);
// Opens `path` (relative to the folder `dirfd`, or AT_FDCWD) without updating its access
// time where the system allows that (the owner or a privileged process may), else as
// usual: reading a card, even listing one of its folders, must leave it as it was.
// Returns a descriptor, or -1 with errno set.
int openUntouched(int dirfd, const char* path, int flags);
// errno text as a sentence fragment ("No space left on device").
QString errorText(int err);
}  // namespace SafeFiles
