/*
 * Swaps a program file for a downloaded one through a temporary copy in the same folder.
 * replaceProgram drives the steps in a fixed order: copy, set the mode, flush, read back, rename,
 * flush the folder. Each step before the rename touches only the copy, so an early return leaves
 * the old program alone and the QTemporaryFile removes the copy as it goes out of scope.
 */
#include "platform/update/UpdateInstaller.h"
#include "platform/FileWrites.h"
#include "platform/ReadBack.h"
#include "platform/SafeFiles.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

namespace UpdateInstaller {
namespace {
QString fullText(const QString& folder) { return QStringLiteral("the disk holding “%1” is full").arg(folder); }

// Why the copy took no more bytes, in words: a full disk says so.
QString writeError(const QFile& copy, const QString& problem) {
    if (copy.error() == QFileDevice::ResourceError) return problem;
    return QStringLiteral("the new program couldn’t be written (%1)").arg(problem);
}

QString copyInto(QFile& source, QTemporaryFile& copy) {
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0) return QStringLiteral("the download couldn’t be read (%1)").arg(source.errorString());
        // A read of zero bytes is the end of the download; the copy is then flushed, because bytes
        // still in QFile's own buffer would be missed by the later fsync on the descriptor.
        const QString problem = n == 0 ? FileWrites::flush(copy) : FileWrites::writeAll(copy, buffer.constData(), n);
        if (!problem.isEmpty()) return writeError(copy, problem);
        if (n == 0) return {};
    }
}

// The permissions the new program gets: the old program's, without set-user or set-group.
mode_t programMode(const QString& executable) {
    struct stat st {};
    // With no old program to take the mode from, the usual one for programs is used.
    if (::stat(QFile::encodeName(executable).constData(), &st) != 0) return 0755;
    // The mask drops the set-user, set-group and sticky bits, and the owner can always run the
    // result: 04750 becomes 0750, and 0644 becomes 0744.
    return (st.st_mode & 0777) | S_IXUSR;
}
}  // namespace

QString replaceProgram(const QString& download, const QString& executable, qint64 length,
                       const QByteArray& sha256) {
    QFile source(download);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("the download couldn’t be read (%1)").arg(source.errorString());
    const QString folder = QFileInfo(executable).path();
    // Beside the program, so that the final rename stays within one file system and can be a
    // single step.
    QTemporaryFile copy(folder + QStringLiteral("/.quillmoor-update-XXXXXX"));
    if (!copy.open())
        return QStringLiteral("nothing could be written in “%1” (%2)").arg(folder, copy.errorString());
    if (const QString error = copyInto(source, copy); !error.isEmpty()) return error;
    // The mode is set before fsync so that the flush covers it as well. errno is read right after
    // whichever call failed, since || skips the second one.
    if (::fchmod(copy.handle(), programMode(executable)) != 0 || ::fsync(copy.handle()) != 0)
        return errno == ENOSPC || errno == EDQUOT
                   ? fullText(folder)
                   : QStringLiteral("the new program couldn’t be written (%1)").arg(SafeFiles::errorText(errno));

    // Checking must precede the rename: afterwards the old program would be gone. A copy of the
    // wrong size fails on `length`, altered bytes on the digest.
    const ReadBack::Result back = ReadBack::sha256FromDrive(copy.fileName());
    if (!back.ok() || back.size != length ||
        QByteArray(reinterpret_cast<const char*>(back.digest.data()), 32) != sha256)
        return QStringLiteral("the new program didn’t read back from the drive as it was downloaded");

    const QByteArray from = QFile::encodeName(copy.fileName());
    if (::rename(from.constData(), QFile::encodeName(executable).constData()) != 0)
        return QStringLiteral("the program couldn’t be replaced (%1)").arg(SafeFiles::errorText(errno));
    copy.setAutoRemove(false);  // it is the program now
    // The rename changed the folder's entry rather than the file, so the earlier fsync doesn't
    // cover it.
    SafeFiles::syncFolder(folder);
    return {};
}
}  // namespace UpdateInstaller
