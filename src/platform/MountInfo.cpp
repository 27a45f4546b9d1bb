/*
 * Turns the mount table and /etc/fstab into entries and mount points. The functions that read a
 * file load it whole and pass the bytes to a parser that takes text; a file that cannot be opened
 * gives an empty list. Both parsers split a line into fields first and unescape afterwards,
 * because a decoded space would otherwise pass for a separator.
 */
#include "platform/MountInfo.h"
#include <QDir>
#include <QFile>

namespace MountInfo {
QString unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Three characters must follow the backslash. In "a\040b" they are octal for 32, a space,
        // and i skips them; a backslash without three octal digits is kept as it stands.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = oct.size() == 3;
            for (char d : oct) ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(char(oct.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    // Decoded only once all bytes are joined, since one escape may stand for a single byte of a
    // longer UTF-8 character.
    return QString::fromUtf8(out);
}

std::vector<MountEntry> parse(const QByteArray& text) {
    std::vector<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // id parent major:minor root mountpoint options [optional...] - fstype source super
        const qsizetype dash = f.indexOf("-");
        // The number of optional fields varies, so type and source are counted from the dash. With
        // one optional field the dash is at 7, the type at 8 and the source at 9.
        if (f.size() < 7 || dash < 6 || dash + 2 >= f.size()) continue;
        MountEntry e;
        e.mountId = f[0].toInt();
        const QList<QByteArray> dev = f[2].split(':');
        if (dev.size() == 2) {
            e.major = dev[0].toUInt();
            e.minor = dev[1].toUInt();
        }
        e.fsRoot = unescape(f[3]);
        e.mountPoint = unescape(f[4]);
        e.fsType = unescape(f[dash + 1]);
        e.source = unescape(f[dash + 2]);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<MountEntry> read() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parse(file.readAll());
}

QStringList fstabMountPoints(const QByteArray& text) {
    QStringList points;
    for (QByteArray line : text.split('\n')) {
        line = line.simplified();  // fields are separated by any run of blanks
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3 || f[2] == "swap") continue;
        const QString point = unescape(f[1]);
        if (!point.startsWith(u'/') || point == QLatin1String("/")) continue;
        // Cleaning drops a trailing slash: "/mnt/card/" becomes "/mnt/card".
        points << QDir::cleanPath(point);
    }
    return points;
}

QStringList fstabMountPoints() {
    QFile file(QStringLiteral("/etc/fstab"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return fstabMountPoints(file.readAll());
}
}  // namespace MountInfo
