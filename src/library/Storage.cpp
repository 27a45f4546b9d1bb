/*
 * Provides cache folders and a text hash, and carries settings over from an earlier settings
 * domain once. Making a cache folder and removing the old one both start from cachesRoot(), but
 * they treat an empty root differently: the first falls back to the temporary folder, the second
 * is skipped.
 */
#include "library/Storage.h"
#include "platform/SettingsStore.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdint>

namespace {
// The root of every cache: the user's cache folder (XDG_CACHE_HOME), else the temporary folder.
QString cachesRoot() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base;
}
}  // namespace

QString appCacheDirectory(const QString& name) {
    QString base = cachesRoot();
    if (base.isEmpty()) base = QDir::tempPath();
    const QString dir = base + "/" + SettingsStore::appDomain + "/" + name;
    QDir().mkpath(dir);
    return dir;
}

QString fnv1a(const QString& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        // The cast matters for bytes from 0x80 up: a signed char would be extended and flip the
        // upper bits of the hash as well.
        hash ^= static_cast<unsigned char>(byte);
        // Unsigned overflow wraps modulo 2^64, which is the arithmetic the hash is defined with.
        hash *= 0x100000001b3ULL;
    }
    return QString::number(hash, 16);
}

namespace Migration {
bool removeCacheFolder(const QString& root, const QString& identifier) {
    if (root.isEmpty() || identifier.isEmpty() || identifier.contains(u'/') ||
        identifier.contains(QStringLiteral("..")))
        return false;
    const QString path = root + "/" + identifier;
    const QFileInfo info(path);
    // isDir() follows links, so the link itself has to be asked about separately. A folder that
    // does not exist also gives false.
    if (info.isSymLink() || !info.isDir()) return false;
    // QDir::removeRecursively removes links inside as links, never what they point at.
    return QDir(path).removeRecursively();
}

void fromWisp() {
    SettingsStore& now = SettingsStore::app();
    if (now.value("migratedFromWisp").toBool(false)) return;
    // Set before the work, so an interrupted or partly failed run is not repeated at the next
    // start.
    now.setValue("migratedFromWisp", true);

    SettingsStore& earlier = SettingsStore::domain(SettingsStore::earlierDomain);
    if (earlier.existsOnDisk()) {
        static const char* keys[] = {"tagColours",   "thumbSize",     "sortKey",    "sortAscending",
                                     "verifyCopies", "showFilmstrip", "showInfo",   "showTimings",
                                     "lastFolder",   "lastDestination", "favourites"};
        for (const char* key : keys) {
            // A value already present in the current settings wins over the earlier one.
            if (!now.contains(key) && earlier.contains(key)) now.setValue(key, earlier.value(key));
        }
    }
    const QString root = cachesRoot();
    if (!root.isEmpty()) removeCacheFolder(root, SettingsStore::earlierDomain);
}
}  // namespace Migration
