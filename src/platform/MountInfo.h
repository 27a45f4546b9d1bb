#pragma once
#include <QByteArray>
#include <QString>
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
}  // namespace MountInfo
