#pragma once
#include "import/ImportModel.h"
#include <QSet>

// Lists a card or folder into the files an import considers. On a card "DCIM" is taken
// whole and the rest only for photo, video and sidecar files; a source without "DCIM"
// is taken whole. A file whose path is not UTF-8 is taken too, with its bytes and without
// a path (SourceFile::unreadableRelative), so that it is counted and reported rather
// than lost from sight. Reads only the listing, never a file, never writes.
namespace CardScanner {
// Folder names never entered (exact, case-sensitive).
const QSet<QString>& systemFolders();
// Lower-case extensions also taken outside "DCIM" besides the photo formats.
const QSet<QString>& extraMedia();
ScanResult scan(const ImportSource& source);
}  // namespace CardScanner
