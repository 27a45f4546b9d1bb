/*
 * Reads the computer's model from firmware files below a given root and takes the system's name
 * and version from Qt.
 */
#include "platform/MachineInfo.h"
#include <QFile>
#include <QSysInfo>

namespace {
// A firmware text: up to its first NUL, invalid UTF-8 repaired, without surrounding space.
QString firmwareText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.read(4096);
    const qsizetype nul = bytes.indexOf('\0');
    // Device tree strings end in a NUL, which would otherwise stay in the text.
    if (nul >= 0) bytes.truncate(nul);
    return QString::fromUtf8(bytes).trimmed();
}
}  // namespace

namespace MachineInfo {
QString model(const QString& root) {
    for (const char* source : {"sys/class/dmi/id/product_name", "sys/firmware/devicetree/base/model"}) {
        const QString name = firmwareText(root + QLatin1Char('/') + QLatin1String(source));
        // A file that is there but blank counts as missing, so the next source is tried.
        if (!name.isEmpty()) return name;
    }
    return {};
}

QString systemVersion() {
    const QString type = QSysInfo::productType();
    const QString version = QSysInfo::productVersion();
    // Qt says "unknown" when it cannot tell the version; the name then stands alone.
    if (version.isEmpty() || version == QLatin1String("unknown")) return type;
    return type + QLatin1Char(' ') + version;
}
}  // namespace MachineInfo
