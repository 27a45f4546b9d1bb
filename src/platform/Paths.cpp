/*
 * Finds the nearest existing entry at or above a path, and compares two paths by the file they
 * lead to.
 */
#include "platform/Paths.h"
#include <QDir>
#include <QFile>
#include <sys/stat.h>

QString existingAncestor(const QString& path) {
    QString p = QDir::cleanPath(path.isEmpty() ? QStringLiteral("/") : path);
    for (;;) {
        struct stat st;
        // lstat does not follow links, so a link whose target is gone still counts as existing.
        if (::lstat(p.toUtf8().constData(), &st) == 0) return p;
        // A relative path has no root to climb to and is returned after the first failed look.
        if (p == QLatin1String("/") || !p.startsWith(u'/')) return p;
        const qsizetype slash = p.lastIndexOf(u'/');
        p = slash <= 0 ? QStringLiteral("/") : p.left(slash);
    }
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
