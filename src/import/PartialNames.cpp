/*
 * Builds the hidden names of copies in progress and recognises those whose writer has ended.
 */
#include "import/PartialNames.h"
#include "platform/Leftovers.h"
#include <climits>

QString temporaryName(const QString& planned) { return temporaryName(planned, Leftovers::uniqueTag()); }

QString temporaryName(const QString& planned, const QByteArray& tag) {
    const QByteArray suffix = '.' + tag + partialSuffix;
    QByteArray name = planned.toUtf8();
    // Counted in bytes, less one for the leading dot: with a NAME_MAX of 255 and a 20-byte tag the
    // suffix takes 39, leaving 215.
    const qsizetype room = NAME_MAX - 1 - suffix.size();
    if (name.size() > room) {
        name.truncate(room);
        // Never cut a character in half.
        while (!name.isEmpty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.chop(1);
        if (!name.isEmpty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.chop(1);
    }
    return QString::fromUtf8('.' + name + suffix);
}

bool isLeftoverPartial(const QByteArray& name) {
    if (!name.startsWith('.') || !name.endsWith(partialSuffix)) return false;
    const QByteArray rest = name.chopped(qsizetype(qstrlen(partialSuffix)));
    const qsizetype dot = rest.lastIndexOf('.');
    // A dot at 0 is the leading one, so the name has no tag.
    return dot > 0 && Leftovers::uniqueTagEnded(rest.mid(dot + 1));
}
