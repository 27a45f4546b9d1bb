#include "fileops/FileOps.h"
#include "fileops/FolderGroups.h"
#include "library/PhotoItem.h"
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace FileOps {

QStringList binPlan(const QStringList& paths) {
    QStringList planned;
    QSet<QString> seen;
    for (const QString& p : paths) {
        const QString key = QDir::cleanPath(p);
        if (seen.contains(key)) continue;
        seen.insert(key);
        planned << p;
    }
    const QSet<QString> selected = seen;
    const FolderGroups folders(paths);
    for (const QString& folder : folders.folders()) {
        for (const QStringList& group : folders.groupsIn(folder)) {
            QStringList tags;
            bool anyMedia = false, allSelected = true;
            for (const QString& f : group) {
                if (FolderGroups::isTagFile(f)) {
                    tags << f;
                } else if (FolderGroups::isMedia(f)) {
                    anyMedia = true;
                    allSelected = allSelected && selected.contains(f);
                }
            }
            // A tag file goes only when no photo that stays behind still uses it.
            if (!anyMedia || !allSelected) continue;
            for (const QString& t : tags) {
                if (seen.contains(t)) continue;
                seen.insert(t);
                planned << t;
            }
        }
    }
    return planned;
}

BinResult moveToBin(const QStringList& paths) {
    BinResult result;
    // Qt makes the home trash with a single mkdir; when the data folder above it is missing
    // it goes on with an empty trash path and moves the files into the working directory.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) {
        const QString reason = QStringLiteral("The Bin isn’t available: the folder %1 couldn’t be made.").arg(data);
        for (const QString& path : binPlan(paths)) result.failed.emplace_back(FileNames::lastComponent(path), reason);
        return result;
    }
    for (const QString& path : binPlan(paths)) {
        QFile file(path);
        if (file.moveToTrash())
            result.binned.insert(path, file.fileName().isEmpty() ? path : file.fileName());
        else
            result.failed.emplace_back(FileNames::lastComponent(path), file.errorString());
    }
    return result;
}

}  // namespace FileOps
