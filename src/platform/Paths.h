#pragma once
#include <QString>

// The nearest path at or above `path` at which something exists: `path` itself, else
// its parent, and so on; "/" ends the walk even when nothing exists there.
QString existingAncestor(const QString& path);
// The two paths lead to one file on disk (the same device and inode, links followed): a
// link, a hard link, or a bind mount showing it at a second place. False when either
// can't be reached.
bool sameFile(const QString& a, const QString& b);
