#pragma once
#include <QByteArray>
#include <QString>

// Puts a verified download in place of the installed program. Runs on the calling thread.
namespace UpdateInstaller {
// Copies `download` beside `executable` under a hidden temporary name, flushes it to the
// drive and reads it back to check its length and SHA-256 again, gives it the program's
// permissions, then renames it over the program in one step and flushes the folder. So the
// program file is at every moment either the old program or the new one whole; on any
// failure the temporary copy is removed and the program is left as it was. Returns an error
// sentence, or an empty text once the new program is in place.
QString replaceProgram(const QString& download, const QString& executable, qint64 length,
                       const QByteArray& sha256);
}  // namespace UpdateInstaller
