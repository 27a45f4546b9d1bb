/*
 * Gives a process its own file name in the runtime folder and stores a window number there through
 * a temporary file. writeOwn builds the name with path, passes it to write, and only after a
 * successful write ties the file's removal to the application's aboutToQuit signal. A reader of
 * the final name finds the complete number or whatever was there before, because the rename comes
 * last.
 */
#include "platform/WindowIdFile.h"
#include "platform/RuntimeFolder.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace WindowIdFile {
QString path(const char* name, qint64 pid) {
    return runtimeFolder() + u'/' + QLatin1String(name) + u'-' + QString::number(pid);
}

bool writeOwn(const char* name, unsigned long long windowNumber) {
    const QString own = path(name, QCoreApplication::applicationPid());
    if (!write(own, windowNumber)) return false;
    // Left behind, the files of past runs would pile up in the folder.
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [own] { QFile::remove(own); });
    return true;
}

bool write(const QString& path, unsigned long long windowNumber) {
    const QFileInfo info(path);
    // The temporary file shares the target's folder because rename can't move a file between file
    // systems.
    QByteArray temp = (info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                       QStringLiteral("-XXXXXX")).toLocal8Bit();
    const int fd = mkstemp(temp.data());  // O_CREAT | O_EXCL: a fresh file of our own
    if (fd < 0) return false;
    const QByteArray text = QByteArray::number(windowNumber);
    bool ok = true;
    qsizetype done = 0;
    // write may take fewer bytes than asked, so `done` marks where the next round continues; an
    // interrupted call is simply repeated.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += n;
    }
    // close stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.constData(), path.toLocal8Bit().constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}
}  // namespace WindowIdFile
