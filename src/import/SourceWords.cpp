/*
 * Words the source by whether it is a card: onThe() puts the preposition before the(), and
 * headingOn() capitalises the result.
 */
#include "import/SourceWords.h"

namespace SourceWords {
QString the(const ImportSource& source) {
    return source.isCard ? QStringLiteral("the card") : QStringLiteral("the source folder");
}

QString onThe(const ImportSource& source) {
    return (source.isCard ? QStringLiteral("on ") : QStringLiteral("in ")) + the(source);
}

QString headingOn(const ImportSource& source) {
    QString text = onThe(source);
    text[0] = text[0].toUpper();
    return text;
}
}  // namespace SourceWords
