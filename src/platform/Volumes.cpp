/*
 * Finds out what is mounted, which mount holds a path and how much room is left there, and ejects
 * volumes. Where a table is installed, most queries are answered from it; otherwise the system's
 * mounts are read again on each call, so an answer is never older than the call. Paths are matched
 * to mounts by deepest, and describe turns a raw entry into a VolumeInfo with the facts of its
 * block device. The installed table is the only shared state that changes, and each query works on
 * its own copy.
 */
#include "platform/Volumes.h"
#include "platform/BlockDevices.h"
#include "platform/MountInfo.h"
#include "platform/Paths.h"
#include "platform/SafeFiles.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <mutex>

namespace Volumes {
namespace {
// Held only while the table is copied or replaced, not while its functions run, so those may call
// back into this namespace.
std::mutex tableLock;
std::optional<Table> installed;

std::optional<Table> currentTable() {
    std::lock_guard<std::mutex> guard(tableLock);
    return installed;
}

// The added slash keeps /media/card2 from counting as under /media/card. A folder of "/" would be
// compared as "//", which is why deepest treats the root separately.
bool under(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
}

// Pseudo file systems, the system's own folders and the user's home are never volumes
// the user would import from or eject.
bool isSystemMount(const MountEntry& e) {
    static const QStringList pseudo = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "securityfs", "cgroup",
        "cgroup2", "pstore", "bpf", "debugfs", "tracefs", "configfs", "fusectl", "mqueue",
        "hugetlbfs", "binfmt_misc", "autofs", "rpc_pipefs", "nsfs", "efivarfs", "overlay",
        "squashfs", "selinuxfs", "nfsd", "fuse.gvfsd-fuse", "fuse.portal", "fuse.snapfuse"};
    if (pseudo.contains(e.fsType)) return true;
    const QString& m = e.mountPoint;
    if (m == QLatin1String("/") || m == QDir::homePath()) return true;
    if (e.fsRoot != QLatin1String("/")) return true;  // a bind mount of part of a volume
    for (const char* sys : {"/boot", "/snap", "/proc", "/sys", "/dev", "/etc", "/usr", "/var"})
        if (under(m, QLatin1String(sys))) return true;
    // Everything below /run belongs to the system except /run/media, where desktops mount a user's
    // drives.
    if (under(m, QStringLiteral("/run")) && !under(m, QStringLiteral("/run/media"))) return true;
    return false;
}

// Without facts about the block device, the removable, ejectable and internal flags keep the
// defaults of VolumeInfo.
VolumeInfo describe(const MountEntry& e) {
    VolumeInfo v;
    v.root = e.mountPoint;
    v.device = e.source.startsWith(QLatin1String("/dev/")) ? e.source : QString();
    v.fsType = e.fsType;
    v.rootFileSystem = e.mountPoint == QLatin1String("/");
    v.hidden = isSystemMount(e);
    v.mountId = e.mountId;
    v.major = e.major;
    v.minor = e.minor;
    v.diskSequence = BlockDevices::diskSequence(e.major, e.minor);
    if (const auto f = BlockDevices::facts(e.source, e.major, e.minor)) {
        v.removable = f->removable;
        v.ejectable = f->removable;
        v.internal = !f->removable;
        v.uuid = f->uuid;
        if (f->label) v.name = *f->label;
        // A source that is no /dev/ path still gets a device when its block device is known:
        // kernel name sdb1 gives /dev/sdb1.
        if (v.device.isEmpty()) v.device = QStringLiteral("/dev/") + f->kernelName;
    }
    // Reached for a missing label and for an empty one alike: a mount at /run/media/user/CARD is
    // then called CARD.
    if (v.name.isEmpty())
        v.name = v.rootFileSystem ? QStringLiteral("this computer") : QFileInfo(v.root).fileName();
    return v;
}

// Follows symbolic links. A path that doesn't exist gives an empty string, which holding and
// mountOf take as no answer.
QString resolved(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// The link is followed before the name is taken, so a link to /dev/sdb1 gives sdb1 and not the
// link's own name.
QString kernelName(const QString& device) {
    return QFileInfo(resolved(device)).fileName();
}

// UDisks2 object paths keep letters, digits and "_"; anything else is written _xx.
QString udisksBlockPath(const QString& kernel) {
    // For dm-0 the hyphen is byte 2d, so the path ends in dm_2d0.
    QString out = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
    for (const char c : kernel.toUtf8()) {
        if (std::isalnum(static_cast<unsigned char>(c))) out += QLatin1Char(c);
        else out += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Nothing means that UDisks2 can't be asked, an empty string that the volume is unmounted, and
// other text why it isn't. Only the first sends eject on to ejectDirectly.
std::optional<QString> ejectThroughUDisks(const QString& kernel) {
    QDBusConnection bus = QDBusConnection::systemBus();
    const QString service = QStringLiteral("org.freedesktop.UDisks2");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return std::nullopt;
    const QString object = udisksBlockPath(kernel);
    QDBusInterface fs(service, object, service + QStringLiteral(".Filesystem"), bus);
    // Unmounting comes first, so that what is still to be written reaches the drive before it
    // loses power.
    const QDBusMessage unmounted = fs.call(QStringLiteral("Unmount"), QVariantMap{});
    if (unmounted.type() == QDBusMessage::ErrorMessage) return unmounted.errorMessage();
    // A loop device has no drive to power off; deleting it lets go of the image file. The reply
    // isn't looked at, since the volume is already unmounted.
    if (kernel.startsWith(QLatin1String("loop"))) {
        QDBusInterface loop(service, object, service + QStringLiteral(".Loop"), bus);
        loop.call(QStringLiteral("Delete"), QVariantMap{});
        return QString();
    }
    QDBusInterface block(service, object, service + QStringLiteral(".Block"), bus);
    const auto drive = block.property("Drive").value<QDBusObjectPath>();
    // UDisks2 gives the path "/" for a block device that belongs to no drive.
    if (!drive.path().isEmpty() && drive.path() != QLatin1String("/")) {
        QDBusInterface d(service, drive.path(), service + QStringLiteral(".Drive"), bus);
        // Unmounted counts as ejected when the drive cannot be powered off.
        if (d.call(QStringLiteral("PowerOff"), QVariantMap{}).type() == QDBusMessage::ErrorMessage)
            d.call(QStringLiteral("Eject"), QVariantMap{});
    }
    return QString();
}

// Returns an empty string once the volume is unmounted, else a message for the user.
QString ejectDirectly(const QString& root, const QString& kernel) {
    if (::umount2(root.toUtf8().constData(), 0) != 0) {
        // Kept before the process starts, as that may change errno; the message gives this first
        // reason, not the command's own.
        const int err = errno;
        // Without the privilege, the mount command still unmounts a user mount.
        QProcess umount;
        umount.start(QStringLiteral("umount"), {root});
        // A command that can't start, takes longer than 30 seconds, crashes or exits with another
        // status than 0 counts as failed.
        if (!umount.waitForFinished(30000) || umount.exitStatus() != QProcess::NormalExit ||
            umount.exitCode() != 0)
            return QStringLiteral("Couldn't unmount %1 (%2)").arg(root, SafeFiles::errorText(err));
    }
    if (kernel.startsWith(QLatin1String("loop"))) {
        const int fd = ::open(("/dev/" + kernel).toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::ioctl(fd, LOOP_CLR_FD, 0);  // already gone when it was set to clear itself
            ::close(fd);
        }
    }
    return QString();
}
}  // namespace

// Passing std::nullopt sends later queries back to the real mounts. A query already under way
// finishes with the copy it took.
void installTable(std::optional<Table> table) {
    std::lock_guard<std::mutex> guard(tableLock);
    installed = std::move(table);
}

// System mounts are listed too, marked as hidden; visibleMounts is the one that leaves them out.
std::vector<VolumeInfo> all() {
    if (const auto table = currentTable()) return table->list();
    std::vector<VolumeInfo> out;
    for (const MountEntry& e : MountInfo::read()) out.push_back(describe(e));
    return out;
}

std::vector<MountInstance> visibleMounts() {
    std::vector<MountInstance> out;
    if (const auto table = currentTable()) {
        for (const VolumeInfo& v : table->list())
            if (!v.hidden) out.push_back(v.instance());
        return out;
    }
    // Doesn't go through describe, which would also look up label, UUID and drive facts that a
    // MountInstance has no use for.
    for (const MountEntry& e : MountInfo::read())
        if (!isSystemMount(e))
            out.push_back({e.mountPoint, e.mountId, e.major, e.minor, BlockDevices::diskSequence(e.major, e.minor)});
    return out;
}

namespace {
// The deepest mount point above a path; the later of two mounts at one place wins.
template <typename List, typename RootOf>
auto deepest(const List& list, const QString& path, RootOf rootOf) -> decltype(&*list.begin()) {
    decltype(&*list.begin()) best = nullptr;
    for (const auto& item : list) {
        const QString& root = rootOf(item);
        // For /run/media/user/CARD/DCIM both "/" and /run/media/user/CARD match, and the longer
        // root wins. The comparison is >= so that at equal length the later entry replaces the
        // earlier one, as a later mount covers the one below it.
        if ((under(path, root) || root == QLatin1String("/")) && (!best || root.size() >= rootOf(*best).size()))
            best = &item;
    }
    return best;
}
}  // namespace

// The path must exist, since it is resolved first: a symbolic link is judged by the place it leads
// to.
std::optional<VolumeInfo> holding(const QString& path) {
    const QString p = resolved(path);
    if (p.isEmpty()) return std::nullopt;
    if (const auto table = currentTable()) {
        // The list needs a name of its own because deepest returns a pointer into it.
        const std::vector<VolumeInfo> list = table->list();
        const VolumeInfo* best = deepest(list, p, [](const VolumeInfo& v) -> const QString& { return v.root; });
        return best ? std::optional<VolumeInfo>(*best) : std::nullopt;
    }
    const std::vector<MountEntry> entries = MountInfo::read();
    const MountEntry* best = deepest(entries, p, [](const MountEntry& e) -> const QString& { return e.mountPoint; });
    return best ? std::optional<VolumeInfo>(describe(*best)) : std::nullopt;
}

// The same search as in holding, but of the device lookups only the disk sequence is made.
std::optional<MountInstance> mountOf(const QString& path) {
    const QString p = resolved(path);
    if (p.isEmpty()) return std::nullopt;
    if (const auto table = currentTable()) {
        const std::vector<VolumeInfo> list = table->list();
        const VolumeInfo* best = deepest(list, p, [](const VolumeInfo& v) -> const QString& { return v.root; });
        return best ? std::optional<MountInstance>(best->instance()) : std::nullopt;
    }
    const std::vector<MountEntry> entries = MountInfo::read();
    const MountEntry* best = deepest(entries, p, [](const MountEntry& e) -> const QString& { return e.mountPoint; });
    if (!best) return std::nullopt;
    return MountInstance{best->mountPoint, best->mountId, best->major, best->minor,
                         BlockDevices::diskSequence(best->major, best->minor)};
}

// Expects a path that is already canonical and doesn't resolve it; the parameter hides the
// function of that name. The installed table isn't consulted here.
std::optional<FileSystemPlace> placeOf(const QString& resolved) {
    const std::vector<MountEntry> entries = MountInfo::read();
    const MountEntry* best = deepest(entries, resolved, [](const MountEntry& e) -> const QString& { return e.mountPoint; });
    if (!best) return std::nullopt;
    // With the folder /photos of a file system mounted at /mnt/p, the path /mnt/p/trip/a.jpg
    // leaves /trip/a.jpg and gives /photos/trip/a.jpg. cleanPath removes the doubled slash that
    // the joining makes.
    const QString below = best->mountPoint == QLatin1String("/") ? resolved : resolved.mid(best->mountPoint.size());
    return FileSystemPlace{best->major, best->minor, QDir::cleanPath(best->fsRoot + u'/' + below)};
}

std::optional<std::int64_t> freeBytes(const QString& path) {
    struct statvfs st;
    // Asking the nearest existing folder gives an answer for a destination that is still to be
    // created.
    if (::statvfs(existingAncestor(path).toUtf8().constData(), &st) != 0) return std::nullopt;
    // Counts the blocks open to unprivileged users: 1000 of them at 4096 bytes give 4,096,000.
    // Both factors are widened before they are multiplied.
    return std::int64_t(st.f_bavail) * std::int64_t(st.f_frsize);
}

QStringList fstabMountPoints() {
    if (const auto table = currentTable()) return table->fstab ? table->fstab() : QStringList();
    return MountInfo::fstabMountPoints();
}

// Works for paths that don't exist yet. A drive that is away may leave its mount folder behind on
// the parent file system, so what counts is which mount holds the path, not whether the folder is
// there.
bool driveConnected(const QString& path) {
    const QString p = QDir::cleanPath(path);
    const auto volume = holding(existingAncestor(p));
    // The deepest fstab mount point above the path must be what holds it now.
    QString listed;
    // The fstab entry for "/" matches only the path "/" itself, so it doesn't claim every other
    // path.
    for (const QString& point : fstabMountPoints())
        if (under(p, point) && point.size() > listed.size()) listed = point;
    // With /mnt/photos in fstab but not mounted, /mnt/photos/a is held by "/", which isn't under
    // /mnt/photos, so the answer is false. A further mount below the listed point is accepted.
    if (!listed.isEmpty()) return volume && under(volume->root, listed);
    if (!under(p, QStringLiteral("/media")) && !under(p, QStringLiteral("/run/media")) &&
        !under(p, QStringLiteral("/mnt")))
        return true;
    // In these folders, being held by the root file system means that no drive is mounted there.
    return volume && !volume->rootFileSystem;
}

QString eject(const QString& root) {
    if (const auto table = currentTable()) {
        if (table->eject) return table->eject(root);
        return QStringLiteral("This volume can't be ejected");
    }
    std::optional<VolumeInfo> volume;
    // The loop runs to the end so that the last mount at this place is taken, the one that lies on
    // top.
    for (const VolumeInfo& v : all())
        if (v.root == QDir::cleanPath(root)) volume = v;
    if (!volume) return QStringLiteral("%1 isn't mounted").arg(root);
    const QString kernel = kernelName(volume->device);
    // An error from UDisks2 is final too: a volume it reports as busy isn't tried again directly.
    if (const auto viaUDisks = ejectThroughUDisks(kernel)) return *viaUDisks;
    return ejectDirectly(volume->root, kernel);
}
}  // namespace Volumes
