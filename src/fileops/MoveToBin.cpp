#include "fileops/FileOps.h"
#include "fileops/FolderGroups.h"
#include "library/PhotoItem.h"
#include "platform/BinFolder.h"
#include "platform/BinRecord.h"
#include "platform/SafeFiles.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace FileOps {
namespace {
const QString recordFailed =
    QStringLiteral("The Bin couldn’t record where this file came from, so it was left where it was");

// The name a file takes in the Bin when `name` is already taken there: "IMG_1.2.CR3".
QString numbered(const QString& name, int n) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return name + u'.' + QString::number(n);
    return name.left(dot) + u'.' + QString::number(n) + name.mid(dot);
}

// The path the record keeps: absolute for the home Bin, relative to the drive top for a
// drive's own Bin, so the drive's files can be put back wherever it is mounted next.
QString recordedPath(const QString& file, const BinFolder& bin) {
    if (bin.topdir.isEmpty()) return file;
    const QString folder = QFileInfo(QFileInfo(file).path()).canonicalFilePath();
    const QString real = folder + u'/' + QFileInfo(file).fileName();
    const QString top = bin.topdir == QStringLiteral("/") ? QString() : bin.topdir;
    return real.startsWith(top + u'/') ? real.mid(top.size() + 1) : file;
}

// Writes the whole record under a name nobody holds yet, flushed to the drive. 0, EEXIST
// when the name is taken, or another errno value (the partial record is gone again).
int writeRecord(const QString& infoPath, const QByteArray& text) {
    const QByteArray p = QFile::encodeName(infoPath);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    const int err = SafeFiles::fillAndClose(fd, text);
    if (err != 0) ::unlink(p.constData());
    return err == EEXIST ? EIO : err;
}

// Moves one file into its Bin: the record first, then the file under the same free name,
// so the Bin never holds a file it cannot put back. Empty with `binned` set, or the reason.
QString binOne(const QString& path, QString* binned) {
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const BinFolder bin = BinFolder::forFile(file);
    if (!bin.problem.isEmpty()) return bin.problem;
    const QByteArray record = BinRecord::text(recordedPath(file, bin), QDateTime::currentDateTime());
    const QString name = QFileInfo(file).fileName();
    for (int n = 1; n < 10000; ++n) {
        const QString inBin = n == 1 ? name : numbered(name, n);
        const QString infoPath = bin.path + QStringLiteral("/info/") + inBin + QStringLiteral(".trashinfo");
        const int written = writeRecord(infoPath, record);
        if (written == EEXIST) continue;
        if (written != 0) return recordFailed;
        const QString target = bin.path + QStringLiteral("/files/") + inBin;
        const int moved = SafeFiles::renameNoReplace(file, target);
        if (moved == 0) {
            SafeFiles::syncFolder(bin.path + QStringLiteral("/files"));
            *binned = target;
            return QString();
        }
        QFile::remove(infoPath);
        if (moved == EEXIST) continue;  // a file left in the Bin without its record
        if (moved == EXDEV) return QStringLiteral("The Bin %1 is on another drive than this file").arg(bin.path);
        return SafeFiles::errorText(moved);
    }
    return QStringLiteral("The Bin %1 holds too many files of this name").arg(bin.path);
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
    for (const QString& path : binPlan(paths)) {
        QString binned;
        const QString problem = binOne(path, &binned);
        if (problem.isEmpty())
            result.binned.insert(path, binned);
        else
            result.failed.emplace_back(FileNames::lastComponent(path), problem);
    }
    return result;
}

}  // namespace FileOps
