#pragma once
// A folder of mixed camera files for the benchmarks: the shared samples (JPEG, HEIC, PNG,
// TIFF, GIF, RAW, video) copied under many names, made once per benchmark process in a
// temporary folder, with the per-user folders pointed away from the user's own.
#include "library/FolderScanner.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

inline void isolateUserFolders(const QTemporaryDir& home) {
    const QByteArray root = home.path().toUtf8();
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
}

inline QStringList samples() {
    QStringList out;
    for (const char* sub : {"jpeg", "heic", "other", "raw", "video"}) {
        QDirIterator it(QStringLiteral(QUILLMOOR_TESTDATA "/") + sub, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
    }
    out.sort();
    return out;
}

// `count` files named MIX_0000_<sample name>, cycling through the samples.
inline QString mixedFolder(const QTemporaryDir& dir, int count) {
    const QStringList from = samples();
    const QString folder = dir.path() + "/mixed";
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString source = from[i % from.size()];
        QFile::copy(source, folder + QString("/MIX_%1_").arg(i, 4, 10, QChar('0')) +
                                QFileInfo(source).fileName());
    }
    return folder;
}

// A mixed folder of `count` files made in a temporary home, listed once.
struct MixedFolder {
    QTemporaryDir dir;
    QString path;
    std::vector<PhotoRef> photos;
    explicit MixedFolder(int count) {
        isolateUserFolders(dir);
        path = mixedFolder(dir, count);
        photos = FolderScanner::list(path).value_or(std::vector<PhotoRef>{});
    }
};

// One of this process's I/O counters in /proc/self/io ("rchar:", "read_bytes:", ...).
inline long long ioCounter(const char* name) {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == name) return value;
    return 0;
}

// Bytes this process has passed through read calls so far.
inline long long bytesRead() { return ioCounter("rchar:"); }

}  // namespace bench
