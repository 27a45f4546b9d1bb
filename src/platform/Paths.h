#pragma once
#include <QString>

// The nearest path at or above `path` at which something exists: `path` itself, else
// its parent, and so on; "/" ends the walk even when nothing exists there.
QString existingAncestor(const QString& path);
