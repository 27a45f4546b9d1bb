#include "fileops/FileOps.h"
#include "fileops/FolderGroups.h"
#include "library/PhotoItem.h"
#include "platform/SafeFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace FileOps {
namespace {
// The Bin's record of where a binned file came from ("info/NAME.trashinfo" beside the
// Bin's "files" folder). A file manager can put a file back only with a whole record;
// a full drive leaves an empty one behind while the file itself moves fine.
bool recordComplete(const QString& binned) {
    const QFileInfo moved(binned);
    const QString bin = QFileInfo(moved.path()).path();
    QFile info(bin + QStringLiteral("/info/") + moved.fileName() + QStringLiteral(".trashinfo"));
    if (!info.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = info.read(1 << 16);
    return text.startsWith("[Trash Info]\n") && text.contains("\nPath=") && text.contains("\nDeletionDate=") &&
           text.endsWith('\n');
}

// Takes a file back out of the Bin to where it was, with its incomplete record. Empty on
// success, else where the file now is.
QString putBack(const QString& binned, const QString& path) {
    if (SafeFiles::renameNoReplace(binned, path) != 0) return binned;
    const QFileInfo moved(binned);
    QFile::remove(QFileInfo(moved.path()).path() + QStringLiteral("/info/") + moved.fileName() +
                  QStringLiteral(".trashinfo"));
    return QString();
}
}  // namespace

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
        if (!file.moveToTrash()) {
            result.failed.emplace_back(FileNames::lastComponent(path), file.errorString());
            continue;
        }
        const QString binned = file.fileName().isEmpty() ? path : file.fileName();
        if (binned == path || recordComplete(binned)) {
            result.binned.insert(path, binned);
            continue;
        }
        const QString stranded = putBack(binned, path);
        result.failed.emplace_back(FileNames::lastComponent(path),
                                   stranded.isEmpty()
                                       ? QStringLiteral("The Bin couldn’t record where this file came from, so it was left where it was")
                                       : QStringLiteral("The Bin couldn’t record where this file came from; it is at %1").arg(stranded));
    }
    return result;
}

}  // namespace FileOps
