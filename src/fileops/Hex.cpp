/*
 * Spells each digest byte as two characters, high half first, so 0x0A becomes "0a".
 */
#include "fileops/Hex.h"

QString hex(const Sha256::Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    QString out(64, u'0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        out[int(2 * i)] = QLatin1Char(digits[digest[i] >> 4]);
        out[int(2 * i + 1)] = QLatin1Char(digits[digest[i] & 0xF]);
    }
    return out;
}
