#pragma once
#include <QString>
#include <optional>

// What sysfs, the udev database and the superblock say about the block device behind a
// mount.
struct BlockDeviceFacts {
    QString kernelName;  // "sdb1", "loop0", "mmcblk0p1"
    bool removable = false;  // removable flag (of it or its disk), USB, MMC/SD, or a loop device
    std::optional<QString> label;
    std::optional<QString> uuid;
};

namespace BlockDevices {
// `source` is the mount's source ("/dev/sdb1"); major:minor come from mountinfo and are
// used when the source is not a device node. None when no block device is found.
std::optional<BlockDeviceFacts> facts(const QString& source, unsigned major, unsigned minor);
// The disk sequence number of the disk a device belongs to: it changes with every new
// medium in a reader and every file attached to a loop device. None where the kernel
// keeps none (before Linux 5.15, or not a block device).
std::optional<quint64> diskSequence(unsigned major, unsigned minor);
}
