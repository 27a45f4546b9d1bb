#include "platform/BinRecord.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace BinRecord {
QByteArray text(const QString& originalPath, const QDateTime& deleted) {
    // Everything but letters, digits, "-._~" and the folder separator is encoded, line
    // breaks and "%" included, so the value stays one line and decodes to the same bytes.
    return QByteArrayLiteral("[Trash Info]\nPath=") + QFile::encodeName(originalPath).toPercentEncoding("/") +
           QByteArrayLiteral("\nDeletionDate=") + deleted.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() +
           '\n';
}

QString originalPath(const QByteArray& record) {
    const QList<QByteArray> lines = record.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "[Trash Info]" || !record.endsWith('\n')) return QString();
    QByteArray path;
    bool dated = false;
    for (const QByteArray& line : lines) {
        if (line.startsWith('[') && line.trimmed() != "[Trash Info]") break;  // another group
        if (line.startsWith("Path=") && path.isEmpty()) path = line.mid(5);
        if (line.startsWith("DeletionDate=")) dated = true;
    }
    if (path.isEmpty() || !dated) return QString();
    return QFile::decodeName(QByteArray::fromPercentEncoding(path));
}

QString originalPathOf(const QString& binned) {
    const QFileInfo file(binned);
    const QString bin = QFileInfo(file.path()).path();
    QFile record(bin + QStringLiteral("/info/") + file.fileName() + QStringLiteral(".trashinfo"));
    if (!record.open(QIODevice::ReadOnly)) return QString();
    const QString recorded = originalPath(record.read(1 << 16));
    if (recorded.isEmpty() || QDir::isAbsolutePath(recorded)) return recorded;
    // A drive's own Bin (TOP/.Trash-UID or TOP/.Trash/UID) keeps paths relative to TOP.
    QString top = QFileInfo(bin).path();
    if (QFileInfo(top).fileName() == QStringLiteral(".Trash")) top = QFileInfo(top).path();
    return QDir::cleanPath(top + u'/' + recorded);
}
}  // namespace BinRecord
