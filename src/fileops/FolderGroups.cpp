/*
 * Lists each folder the given paths lie in when constructed, then answers lookups from that stored
 * index, so files added later go unseen.
 */
#include "fileops/FolderGroups.h"
#include "formats/MediaKind.h"
#include "library/PhotoItem.h"
#include <QDir>

FolderGroups::FolderGroups(const QStringList& paths) {
    for (const QString& p : paths) {
        const QString folder = folderOf(p);
        if (index_.contains(folder)) continue;
        // Makes the entry before listing, so even an empty folder is not listed twice.
        auto& byBase = index_[folder];
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
            byBase[FileNames::baseName(name)] << QDir::cleanPath(dir.filePath(name));
    }
}

QStringList FolderGroups::withBase(const QString& folder, const QString& base) const {
    return index_.value(folder).value(base);
}

QString FolderGroups::folderOf(const QString& path) {
    // Keeping the slash makes /a.jpg give / and not an empty string.
    return QDir::cleanPath(path.left(path.lastIndexOf(u'/') + 1));
}

bool FolderGroups::isTagFile(const QString& path) {
    return FileNames::extension(FileNames::lastComponent(path)).toLower() == u"xmp";
}

bool FolderGroups::isMedia(const QString& path) {
    return Formats::kind(FileNames::extension(FileNames::lastComponent(path))).has_value();
}
