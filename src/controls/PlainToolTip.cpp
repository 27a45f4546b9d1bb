/*
 * Converts only text that Qt would take for markup, and returns the rest unchanged.
 */
#include "controls/PlainToolTip.h"
#include <QTextDocument>

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}
