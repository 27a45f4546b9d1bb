/*
 * Turns names into single-line text by examining one code point at a time and escaping those that
 * would break or reorder the line. Raw bytes are first decoded strictly by sequenceAt, and bytes
 * it rejects are escaped singly. Both `of` and `line` pass characters through append, but only
 * `of` doubles backslashes, so text already escaped can go through `line` unchanged.
 */
#include "library/ShownName.h"
#include <QList>

namespace ShownName {
namespace {
bool breaksOrReorders(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

QString hex(unsigned value, int digits) { return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper(); }

void appendEscaped(QString& out, char32_t c) {
    switch (c) {
    case u'\n': out += QLatin1String("\\n"); return;
    case u'\r': out += QLatin1String("\\r"); return;
    case u'\t': out += QLatin1String("\\t"); return;
    default: break;
    }
    if (c < 0x80) out += QLatin1String("\\x") + hex(unsigned(c), 2);
    else out += QLatin1String("\\u") + hex(unsigned(c), 4);
}

void append(QString& out, char32_t c) {
    if (breaksOrReorders(c)) appendEscaped(out, c);
    else out += QString::fromUcs4(&c, 1);
}

// The length of the valid UTF-8 sequence at `at` and its code point; 0 when the byte
// there does not begin one (overlong forms, surrogates and values past U+10FFFF count
// as invalid, as a strict decoder has it).
int sequenceAt(const QByteArray& raw, qsizetype at, char32_t& c) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could compare as negative.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(raw[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    int length = 0;
    // The smallest code point that needs this length. E0 80 AF decodes to 0x2F, below 0x800, and
    // is refused as overlong.
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07, least = 0x10000;
    else return 0;
    if (at + length > raw.size()) return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned next = byte(at + k);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}
}  // namespace

QString of(const QByteArray& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype at = 0; at < raw.size();) {
        char32_t c = 0;
        const int length = sequenceAt(raw, at, c);
        if (length == 0) {
            out += QLatin1String("\\x") + hex(static_cast<unsigned char>(raw[at]), 2);
            // Only one byte is skipped, so a valid character right after a bad byte survives: FF
            // 41 becomes "\xFFA".
            ++at;
            continue;
        }
        if (c == u'\\') out += QLatin1String("\\\\");
        else append(out, c);
        at += length;
    }
    return out;
}

QString of(const QString& name) { return of(name.toUtf8()); }

QString line(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const uint c : text.toUcs4()) append(out, char32_t(c));
    return out;
}
}  // namespace ShownName
