#pragma once
#include "import/ImportModel.h"
#include <QDir>
#include <QString>
#include <QStringList>

// How the import window speaks of folders and drives. No widgets; they ask the mount
// table and the file system synchronously, so any thread may call them.
namespace DrivePaths {
// The path as a person reads it: pieces joined with " › ", without the home folder
// ("Pictures › 2026") and, on a drive other than the computer's own disks, without the
// drive's mount folder ("DCIM › 100CANON"); nothing left gives the drive's name.
QString friendlyPath(const QString& path, const QString& home = QDir::homePath());
// Whether the path (or, when it does not exist yet, the folder it would be made in) lies
// on a disk built into the computer; true when the drive does not say.
bool isInternal(const QString& path);
// The name of a destination's drive: its volume's name while connected; for a drive that
// is not plugged in, the name its mount folder had ("/media/me/BACKUP/Photos" gives
// BACKUP), else the path's last component.
QString destinationDriveName(const QString& path);
// One name per target of the plan; a backup on a drive of the main's name gets
// " (backup)" after it.
QStringList driveNames(const ImportPlan& plan);
// Where the plan's copies go, to end "copied to …": "the drive", "both drives", or "both
// folders on one drive" when the backup shares the main copy's drive.
QString copiesGoTo(const ImportPlan& plan);
}  // namespace DrivePaths
