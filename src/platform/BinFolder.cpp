#include "platform/BinFolder.h"
#include "platform/SafeFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString cannotUse(const QString& bin, const QString& why) {
    return QStringLiteral("The Bin %1 can’t be used: %2").arg(bin, why);
}

// Why a folder of the Bin (the Bin itself, or its "files" or "info") is not one the Bin can
// use (a real folder of this user's that no one else can write to), making it first when
// it is missing; empty when it is fine. `what` names it in the sentence ("it", "its
// “files” folder").
QString readyFolder(const QString& path, const QString& what) {
    const QByteArray p = native(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return QStringLiteral("%1 can’t be read (%2)").arg(what, SafeFiles::errorText(errno));
        if (::mkdir(p.constData(), 0700) != 0)
            return QStringLiteral("%1 couldn’t be made (%2)").arg(what, SafeFiles::errorText(errno));
        if (::lstat(p.constData(), &st) != 0)
            return QStringLiteral("%1 can’t be read (%2)").arg(what, SafeFiles::errorText(errno));
    }
    if (S_ISLNK(st.st_mode)) {
        const QString target = QFileInfo(path).symLinkTarget();
        struct stat to {};
        if (::stat(p.constData(), &to) != 0)
            return QStringLiteral("%1 is a link to %2, which isn’t there").arg(what, target);
        return QStringLiteral("%1 is a link to %2, not a folder of its own").arg(what, target);
    }
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is a file, not a folder").arg(what);
    // Whoever owns a folder of the Bin, or may write to it, can take away, swap or rewrite
    // what is binned: only the user's own, closed to others, will do.
    if (st.st_uid != ::getuid()) return QStringLiteral("%1 belongs to another user").arg(what);
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("%1 can be written to by other users").arg(what);
    return QString();
}

// Makes the Bin at `bin` ready: the folder and its "files" and "info" folders, on the
// drive `device`. Empty when it is usable, else why not.
QString readyBin(const QString& bin, dev_t device) {
    QString why = readyFolder(bin, QStringLiteral("it"));
    if (!why.isEmpty()) return why;
    for (const char* sub : {"files", "info"}) {
        const QString folder = bin + u'/' + QLatin1String(sub);
        const QString what = QStringLiteral("its “%1” folder").arg(QLatin1String(sub));
        why = readyFolder(folder, what);
        if (!why.isEmpty()) return why;
        if (::access(native(folder).constData(), W_OK | X_OK) != 0)
            return QStringLiteral("%1 can’t be written to (%2)").arg(what, SafeFiles::errorText(errno));
        struct stat st {};
        if (::stat(native(folder).constData(), &st) == 0 && st.st_dev != device)
            return QStringLiteral("%1 is on another drive than the file").arg(what);
    }
    return QString();
}

// The drive of the nearest folder at or above `path` that exists.
bool deviceAbove(QString path, dev_t* device) {
    struct stat st {};
    for (;;) {
        if (::stat(native(path).constData(), &st) == 0) {
            *device = st.st_dev;
            return true;
        }
        const QString up = QFileInfo(path).path();
        if (up == path) return false;
        path = up;
    }
}

// The top folder of the drive that holds `file`: its highest folder on the same drive.
QString driveTop(const QString& file, dev_t device) {
    QString top = QFileInfo(QFileInfo(file).path()).canonicalFilePath();
    if (top.isEmpty()) top = QFileInfo(file).path();
    for (;;) {
        const QString up = QFileInfo(top).path();
        struct stat st {};
        if (up == top || ::stat(native(up).constData(), &st) != 0 || st.st_dev != device) return top;
        top = up;
    }
}

BinFolder homeBin(const QString& data, dev_t device) {
    const QString bin = data + QStringLiteral("/Trash");
    QDir().mkpath(data);  // where it cannot be made, making the Bin says why
    const QString why = readyBin(bin, device);
    return {bin, QString(), why.isEmpty() ? QString() : cannotUse(bin, why)};
}

BinFolder driveBin(const QString& top, dev_t device) {
    const QString uid = QString::number(::getuid());
    const QString root = top == QStringLiteral("/") ? QString() : top;
    // A shared .Trash is used only when it is a real folder with the sticky bit, so that no
    // other user can take away or swap what is in it; otherwise the drive gets a Bin of
    // this user's own.
    const QString shared = root + QStringLiteral("/.Trash");
    struct stat st {};
    if (::lstat(native(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString bin = shared + u'/' + uid;
        if (readyBin(bin, device).isEmpty()) return {bin, top, QString()};
    }
    const QString bin = root + QStringLiteral("/.Trash-") + uid;
    const QString why = readyBin(bin, device);
    return {bin, top, why.isEmpty() ? QString() : cannotUse(bin, why)};
}
}  // namespace

BinFolder BinFolder::forFile(const QString& file) {
    struct stat st {};
    if (::lstat(native(file).constData(), &st) != 0) return {QString(), QString(), SafeFiles::errorText(errno)};
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QDir::isRelativePath(data))
        return {QString(), QString(), QStringLiteral("The Bin can’t be used: there is no home folder to hold it")};

    // The home Bin's drive is the drive of the folder that holds it; a link in its place
    // does not carry it to another drive (and is refused below).
    const QString home = data + QStringLiteral("/Trash");
    struct stat bin {};
    dev_t homeDevice = 0;
    const bool known = ::lstat(native(home).constData(), &bin) == 0 && S_ISDIR(bin.st_mode)
                           ? (homeDevice = bin.st_dev, true)
                           : deviceAbove(data, &homeDevice);
    if (known && homeDevice == st.st_dev) return homeBin(data, st.st_dev);
    return driveBin(driveTop(file, st.st_dev), st.st_dev);
}
