/*
 * Turns paths and plans into the words the import window uses for folders and drives. For a path,
 * the volume holding its nearest existing ancestor decides the wording, so a folder not made yet
 * gets an answer too. Where no drive is connected, the name is worked out from the usual mount
 * folders or from fstab. Nothing is cached, so an answer can change as drives come and go.
 */
#include "importwindow/DrivePaths.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include <QFileInfo>
#include <pwd.h>

namespace DrivePaths {
namespace {
// Removable drives are mounted at /media/<user>/<name>, or at /media/<name> by older
// automounters.
bool isUserName(const QString& name) { return ::getpwnam(name.toLocal8Bit().constData()) != nullptr; }

QStringList piecesOf(const QString& path) { return path.split(u'/', Qt::SkipEmptyParts); }

// The mount folder a removable drive or an fstab drive would have at `path`, whether it
// is mounted or not.
QString expectedMountFolder(const QString& path) {
    const QStringList p = piecesOf(path);
    // "/run/media/me/BACKUP/Photos" has five pieces, and the first four make the mount folder
    // "/run/media/me/BACKUP".
    if (p.size() >= 4 && p[0] == QLatin1String("run") && p[1] == QLatin1String("media"))
        return u'/' + p.mid(0, 4).join(u'/');
    // Both layouts look alike, so the user lookup decides: "/media/me/BACKUP/Photos" keeps three
    // pieces if "me" is a user, while "/media/BACKUP/Photos" keeps two if "BACKUP" is not.
    if (p.size() >= 2 && p[0] == QLatin1String("media"))
        return u'/' + p.mid(0, p.size() >= 3 && isUserName(p[1]) ? 3 : 2).join(u'/');
    if (p.size() >= 2 && p[0] == QLatin1String("mnt")) return u'/' + p.mid(0, 2).join(u'/');
    // The longest mount point holding the path wins: of "/data" and "/data/photos", the second is
    // taken for "/data/photos/2026". The added slash keeps "/data" from claiming "/database".
    // Stays empty when none fits.
    QString listed;
    for (const QString& point : Volumes::fstabMountPoints())
        if ((path == point || path.startsWith(point + u'/')) && point.size() > listed.size()) listed = point;
    return listed;
}
}  // namespace

QString friendlyPath(const QString& path, const QString& home) {
    const QString p = QDir::cleanPath(path);
    // The slash keeps "/home/me2" from passing as a folder inside "/home/me".
    const QString h = home + u'/';
    QStringList pieces;
    if (p.startsWith(h)) {
        pieces = piecesOf(p.mid(h.size()));
    } else {
        pieces = piecesOf(p);
        // A drive of its own (a card, a backup disk) shows the path inside the drive.
        const auto volume = Volumes::holding(existingAncestor(p));
        // Links are resolved so that the path can be compared with the volume's root; the part
        // that does not exist yet is appended as it is. If "/card" links to a drive at
        // "/media/me/CARD", then "/card/DCIM/new" is shown as "DCIM › new".
        const QString resolved = QFileInfo(existingAncestor(p)).canonicalFilePath();
        if (volume && !volume->rootFileSystem && !volume->hidden && !resolved.isEmpty()) {
            const QString inside = resolved + p.mid(existingAncestor(p).size());
            if (inside == volume->root || inside.startsWith(volume->root + u'/'))
                pieces = piecesOf(inside.mid(volume->root.size()));
        }
    }
    if (pieces.isEmpty()) return volumeName(p);
    return pieces.join(QStringLiteral(" › "));
}

bool isInternal(const QString& path) {
    const auto volume = Volumes::holding(existingAncestor(QDir::cleanPath(path)));
    if (!volume) return true;
    return volume->internal.value_or(true);
}

QString destinationDriveName(const QString& path) {
    const QString p = QDir::cleanPath(path);
    if (Volumes::driveConnected(p)) return volumeName(p);
    const QString folder = expectedMountFolder(p);
    // The path "/" has no last component, so the path itself is the last resort.
    const QString name = QFileInfo(folder.isEmpty() ? p : folder).fileName();
    return name.isEmpty() ? p : name;
}

QStringList driveNames(const ImportPlan& plan) {
    QStringList names;
    for (const ImportTarget& t : plan.targets) names << volumeName(t.base);
    // Names are compared, not drives: two folders on one drive called PHOTOS give "PHOTOS" and
    // "PHOTOS (backup)", and so do two drives that share the name.
    if (names.size() >= 2 && names[0] == names[1]) return {names[0], names[1] + QStringLiteral(" (backup)")};
    return names;
}

QString copiesGoTo(const ImportPlan& plan) {
    if (plan.targets.size() < 2) return QStringLiteral("the drive");
    return plan.oneDrive ? QStringLiteral("both folders on one drive") : QStringLiteral("both drives");
}
}  // namespace DrivePaths
