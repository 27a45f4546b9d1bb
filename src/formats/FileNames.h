#pragma once
#include <QString>

// File-name helpers shared by every part that pairs files by base name. Pure text work on
// the name: nothing is read from disk, safe on any thread.
namespace FileNames {
QString lastComponent(const QString& path);
// Extension without the dot, as written; empty when the name has none.
QString extension(const QString& name);
// Name without its last extension.
QString baseName(const QString& name);
}  // namespace FileNames
