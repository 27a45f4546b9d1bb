/*
 * Describes a block device by its major:minor number: sysfs gives the kernel name and the
 * removable hints, the udev database the label and UUID, and the superblock is probed only when
 * udev left one of those out. facts() settles the number first, then lets both helpers fill one
 * struct in that order, since the second keeps what the first set. diskSequence() works alone,
 * from sysfs. An unreadable file reads as empty, so a missing label or UUID leaves its field unset
 * instead of failing the call.
 */
#include "platform/BlockDevices.h"
#include "platform/LibBlkid.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace BlockDevices {
namespace {
QByteArray readSmall(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(64 * 1024);
}

// udev writes unsafe characters of a label as \xNN.
QString decodeUdev(const QByteArray& value) {
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // All four characters must be there: "My\x20Disk" yields "20", so 32, a space, while a
        // cut-off or malformed escape is copied as it stands.
        if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x') {
            bool ok = false;
            const int c = value.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(value[i]);
    }
    // Converted only once all bytes are gathered, because one character can span several escapes:
    // \xc3\xa9 is a single é.
    return QString::fromUtf8(out);
}

void fromUdevDatabase(unsigned maj, unsigned min, BlockDeviceFacts& f) {
    const QByteArray db = readSmall(QStringLiteral("/run/udev/data/b%1:%2").arg(maj).arg(min));
    for (const QByteArray& line : db.split('\n')) {
        // 18 and 13 are the prefix lengths. An empty value still sets the field, which keeps the
        // superblock from being asked for it; facts() clears it at the end.
        if (line.startsWith("E:ID_FS_LABEL_ENC=")) f.label = decodeUdev(line.mid(18));
        else if (line.startsWith("E:ID_FS_UUID=")) f.uuid = QString::fromUtf8(line.mid(13));
    }
}

// Reads the label and UUID from the superblock itself (needs read access to the device;
// it only reads).
void fromSuperblock(const QString& node, BlockDeviceFacts& f) {
    const LibBlkid* const blkid = LibBlkid::get();
    if (!blkid) return;
    blkid_probe pr = blkid->blkid_new_probe_from_filename(node.toUtf8().constData());
    if (!pr) return;
    blkid->blkid_probe_enable_superblocks(pr, 1);
    blkid->blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    if (blkid->blkid_do_safeprobe(pr) == 0) {
        const char* value = nullptr;
        size_t len = 0;
        if (!f.label && blkid->blkid_probe_lookup_value(pr, "LABEL", &value, &len) == 0 && value)
            f.label = QString::fromUtf8(value);
        if (!f.uuid && blkid->blkid_probe_lookup_value(pr, "UUID", &value, &len) == 0 && value)
            f.uuid = QString::fromUtf8(value);
    }
    // The values found point into the probe's memory, so they are copied into QStrings before it
    // is freed.
    blkid->blkid_free_probe(pr);
}
}  // namespace

std::optional<BlockDeviceFacts> facts(const QString& source, unsigned major, unsigned minor) {
    struct stat st;
    // The node's own number wins over the mount's: btrfs, for one, mounts under an anonymous
    // number with major 0, which would be turned away below.
    if (source.startsWith(QLatin1String("/dev/")) && ::stat(source.toUtf8().constData(), &st) == 0 &&
        S_ISBLK(st.st_mode)) {
        major = ::major(st.st_rdev);
        minor = ::minor(st.st_rdev);
    }
    if (major == 0) return std::nullopt;  // pseudo and network file systems
    // Resolving the link gives a path like .../sdb/sdb1, whose last part is the kernel name, whose
    // parent is a partition's disk, and which names the bus on the way.
    const QString sys = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor))
                            .canonicalFilePath();
    if (sys.isEmpty()) return std::nullopt;

    BlockDeviceFacts f;
    f.kernelName = QFileInfo(sys).fileName();
    const bool partition = QFileInfo::exists(sys + QStringLiteral("/partition"));
    const QString disk = partition ? QFileInfo(sys).path() : sys;
    const bool flag = readSmall(disk + QStringLiteral("/removable")).trimmed() == "1" ||
                      readSmall(sys + QStringLiteral("/removable")).trimmed() == "1";
    const bool bus = sys.contains(QLatin1String("/usb")) || sys.contains(QLatin1String("/mmc"));
    const bool loop = f.kernelName.startsWith(QLatin1String("loop"));
    f.removable = flag || bus || loop || f.kernelName.startsWith(QLatin1String("mmcblk"));

    fromUdevDatabase(major, minor, f);
    if (!f.label || !f.uuid) fromSuperblock(QStringLiteral("/dev/") + f.kernelName, f);
    if (f.label && f.label->isEmpty()) f.label.reset();
    if (f.uuid && f.uuid->isEmpty()) f.uuid.reset();
    return f;
}

std::optional<quint64> diskSequence(unsigned major, unsigned minor) {
    if (major == 0) return std::nullopt;
    const QString sys = QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor);
    // A partition's number is its disk's, one folder up.
    for (const QString& at : {sys + QStringLiteral("/diskseq"), sys + QStringLiteral("/../diskseq")}) {
        bool ok = false;
        const quint64 n = readSmall(at).trimmed().toULongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}
}  // namespace BlockDevices
