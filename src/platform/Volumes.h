#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// One mounting of a volume at a mount point. Another medium mounted at the same place is
// another instance: its mount gets a new ID (the kernel may hand out a freed one again),
// and a block device gets a new disk sequence number for every new medium or loop file,
// so the ID, the device and the sequence number together tell two mountings apart.
struct MountInstance {
    QString root;
    int mountId = 0;
    unsigned major = 0, minor = 0;
    std::optional<quint64> diskSequence;
    bool operator==(const MountInstance&) const = default;
};

// One mounted file system as the rest of the program sees it. Properties the system
// does not report are absent, which is neither true nor false.
struct VolumeInfo {
    QString root;                // mount point, no trailing "/" except for "/" itself
    QString device;              // "/dev/sdb1", "/dev/loop0"; empty for pseudo file systems
    QString fsType;
    QString name;                // label; else the mount point's last component; "/" is "this computer"
    std::optional<QString> uuid;
    std::optional<bool> removable;
    std::optional<bool> ejectable;
    std::optional<bool> internal;
    bool rootFileSystem = false;
    bool hidden = false;         // system mounts that are never offered to the user
    int mountId = 0;
    unsigned major = 0, minor = 0;
    std::optional<quint64> diskSequence;

    MountInstance instance() const { return {root, mountId, major, minor, diskSequence}; }

    // The block device behind the mount was found, so the three flags above are known.
    bool propertiesKnown() const { return removable.has_value(); }
};

namespace Volumes {
// Every mount in the system's mount order, hidden ones included.
std::vector<VolumeInfo> all();
// The mountings of the volumes the user sees (no hidden ones), in mount order, from the
// mount table and sysfs alone: no device is opened, so it is cheap enough to ask on every
// change of the mount table.
std::vector<MountInstance> visibleMounts();
// The volume that holds an existing path (the deepest mount point above its resolved
// path); none when the path does not exist.
std::optional<VolumeInfo> holding(const QString& path);
// Which mounting holds an existing path, from the mount table and the disk's sequence
// number alone: no device is asked.
std::optional<MountInstance> mountOf(const QString& path);
// Where a path lies on its file system: the device and the path below that file system's
// own root, from the system's mount table. A bind mount shows a folder at a second place;
// both places give the same answer. `resolved` is absolute, without links, "." or "..";
// its end need not exist (the answer is then where it would be made). None when the mount
// table can't be read. Always the system's table, also while a test table is installed:
// that one stands for volumes, not for where folders lie.
struct FileSystemPlace {
    unsigned major = 0, minor = 0;
    QString path;
};
std::optional<FileSystemPlace> placeOf(const QString& resolved);
// Free bytes for an unprivileged writer on the volume holding `path`; none when unknown.
std::optional<std::int64_t> freeBytes(const QString& path);
// False for a path whose drive is not plugged in, where writing would fill the disk
// that holds the empty mount folder instead: a path under /media, /run/media or /mnt
// whose nearest existing ancestor lies on the root file system, or a path under a
// mount point that /etc/fstab names while nothing is mounted there. True otherwise.
bool driveConnected(const QString& path);
// The mount points /etc/fstab names (see MountInfo), or the test table's.
QStringList fstabMountPoints();
// Unmounts the volume at `root` and powers its drive off (or detaches a loop device).
// Empty text on success, else the reason.
QString eject(const QString& root);

// The seam for tests: a table that replaces the system's mounts while it is installed.
struct Table {
    std::function<std::vector<VolumeInfo>()> list;
    std::function<QString(const QString& root)> eject;  // optional
    std::function<QStringList()> fstab;                 // optional: none listed
};
void installTable(std::optional<Table> table);
}  // namespace Volumes
