#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// The files of the folders a selection lies in, listed once each and indexed by exact
// base name (IMG_1.CR3 and img_1.xmp are different shots here). Hidden files are left out;
// a folder that cannot be listed counts as empty.
class FolderGroups {
public:
    explicit FolderGroups(const QStringList& paths);
    // Entries of the folder with this base name, as full paths in listing order.
    QStringList withBase(const QString& folder, const QString& base) const;
    QStringList folders() const { return index_.keys(); }
    QList<QStringList> groupsIn(const QString& folder) const { return index_.value(folder).values(); }

    static QString folderOf(const QString& path);
    static bool isTagFile(const QString& path);
    static bool isMedia(const QString& path);

private:
    QHash<QString, QHash<QString, QStringList>> index_;  // folder -> base -> paths
};
