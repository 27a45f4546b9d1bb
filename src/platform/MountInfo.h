#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// One line of /proc/self/mountinfo.
struct MountEntry {
    int mountId = 0;     // the kernel's ID of this mount; a freed ID may be given again
    unsigned major = 0, minor = 0;
    QString fsRoot;      // the part of the file system mounted ("/" for a whole volume)
    QString mountPoint;
    QString fsType;
    QString source;
};

namespace MountInfo {
// Parses the text of /proc/self/mountinfo; octal escapes (\040 for a space) are decoded.
std::vector<MountEntry> parse(const QByteArray& text);
std::vector<MountEntry> read();
// Decodes the octal escapes of a mount table field (\040 for a space).
QString unescape(const QByteArray& field);

// The mount points /etc/fstab names for file systems (not "/", swap or "none"), whether
// mounted now or not: a folder below one belongs to that drive.
QStringList fstabMountPoints(const QByteArray& text);
QStringList fstabMountPoints();
}  // namespace MountInfo
