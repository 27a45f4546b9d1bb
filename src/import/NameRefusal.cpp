/*
 * Tells whether a failed create or rename was down to the name: judge() has takesPlainNames() try
 * the same folder and picks the kind of failure from the outcome.
 */
#include "import/NameRefusal.h"
#include "import/PartialNames.h"

namespace NameRefusal {
bool takesPlainNames(ImportFiles& files, const QString& folder) {
    const QString plain = QStringLiteral("quillmoor-name-check");
    const QString created = folder + u'/' + temporaryName(plain);
    const QString renamed = folder + u'/' + temporaryName(plain);
    int fd = -1;
    if (files.createCopy(created, fd) != 0) return false;
    const int closed = files.close(fd);
    const int moved = files.rename(created, renamed);
    // The file is at its new name only if the rename worked.
    files.remove(moved == 0 ? renamed : created);
    return closed == 0 && moved == 0;
}

ImportFailure judge(ImportFiles& files, const QString& folder, int err, const QString& nameText,
                    const QString& driveText) {
    if (takesPlainNames(files, folder)) return {ImportFailure::refused, nameText, err};
    return {ImportFailure::write, driveText, err};
}
}  // namespace NameRefusal
