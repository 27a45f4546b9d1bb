// A date text and a sub-second text (split at the first newline) through the EXIF date parser.
#include "formats/ExifDate.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = bytes.indexOf('\n');
    const QString text = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
    std::optional<QString> subsec;
    if (newline >= 0) subsec = QString::fromUtf8(bytes.mid(newline + 1));
    (void)ExifDate::parseDate(text, subsec);
    return 0;
}
