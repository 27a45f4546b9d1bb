#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

// The record the Bin keeps of a binned file ("info/NAME.trashinfo"), in the form every
// file manager and trash tool reads: the original path percent-encoded as in URLs (so a
// name holding "%", "%20" or a line break comes back as it was), then the local time.
namespace BinRecord {
// `originalPath` is absolute, or relative to the drive top for a drive's own Bin.
QByteArray text(const QString& originalPath, const QDateTime& deleted);
// The original path a whole record holds, decoded; empty when the record is not whole.
QString originalPath(const QByteArray& record);
// Where the file binned at `binned` (".../files/NAME") came from, as an absolute path, read
// from its record; empty when it has no whole record.
QString originalPathOf(const QString& binned);
}  // namespace BinRecord
