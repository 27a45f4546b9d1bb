#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// Clearing away the hidden temporary files a write of this program left in a folder when
// it was cut off (killed outright, a power cut). Any thread.
namespace Leftovers {
// Removes, one by one, the entries of `folder` whose name `ours` accepts and that are
// regular files of this user: a folder, a link or another user's file of that name is
// never this program's leftover and stays. A folder that cannot be read is left alone.
void remove(const QString& folder, const std::function<bool(const QByteArray& name)>& ours);

// The part of a temporary name that says which running process wrote it: this machine's
// and process namespace's short tag, then the process id ("3fa2c19e-4711"). A process that
// finds a name of its own tag whose process no longer runs knows it as a leftover.
QByteArray ownerTag();
// True when `owner` (as ownerTag gives it) names a process of this machine and namespace
// other than this one that no longer runs. A process id since taken by another process
// counts as running: such a leftover stays, never a live one goes.
bool ownerEnded(const QByteArray& owner);

// The part of one temporary file's name that says who writes it and tells it from every other
// temporary file, this process's own included: ownerTag, "-", 12 random hex digits.
QByteArray uniqueTag();
// The same as process `pid` of this machine would make it.
QByteArray uniqueTagOf(qint64 pid);
// True when `tag` is a uniqueTag whose writer has ended (ownerEnded).
bool uniqueTagEnded(const QByteArray& tag);
}  // namespace Leftovers
