/*
 * Carries writes through to the end or to a failure, which reason() puts in words for both
 * writers.
 */
#include "platform/FileWrites.h"
#include <QFileDevice>
#include <QFileInfo>

namespace FileWrites {
QString reason(const QFileDevice& file) {
    if (file.error() == QFileDevice::ResourceError)  // Qt's report of ENOSPC
        return QStringLiteral("the disk holding “%1” is full").arg(QFileInfo(file.fileName()).absolutePath());
    return file.errorString();
}

QString writeAll(QFileDevice& file, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 n = file.write(data, size);
        // Zero counts as a failure too; otherwise the loop would never end.
        if (n <= 0) return reason(file);
        data += n;
        size -= n;
    }
    return {};
}

// A buffered file may report a full disk only here, after writeAll() succeeded.
QString flush(QFileDevice& file) { return file.flush() ? QString() : reason(file); }
}  // namespace FileWrites
