/*
 * Turns the bytes of a sidecar into text and text back into bytes. decode() judges the encoding by
 * the first bytes, compares that with an XML declaration found near the start, converts the whole
 * and, when asked, encodes the result again to compare it with the input. forEditing passes a
 * refusal on with its reason, while forReading goes on to looser decodings. The SidecarEncoding
 * travels with the decoded text, so that a later encode() uses the encoding the bytes were read
 * with.
 */
#include "library/SidecarEncoding.h"
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
using Enc = QStringConverter::Encoding;

// What the first bytes say: a byte-order mark, or the zero bytes around "<" that wide
// encodings leave.
struct Sniffed {
    Enc encoding = QStringConverter::Utf8;
    int width = 1;  // bytes per code unit
    bool bom = false;
};

Sniffed sniff(const QByteArray& b) {
    auto at = [&](qsizetype i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100; };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return {QStringConverter::Utf8, 1, true};
    // Comes before the UTF-16LE test, because FF FE 00 00 also starts with that encoding's mark FF
    // FE.
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) return {QStringConverter::Utf32LE, 4, true};
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return {QStringConverter::Utf32BE, 4, true};
    if (at(0) == 0xFF && at(1) == 0xFE) return {QStringConverter::Utf16LE, 2, true};
    if (at(0) == 0xFE && at(1) == 0xFF) return {QStringConverter::Utf16BE, 2, true};
    // Past the end at() gives 0x100, which equals no byte but would pass the "!= 0" tests below:
    // the three bytes 00 3C 00 would count as UTF-16BE.
    if (b.size() < 4) return {};
    if (at(0) != 0 && at(1) == 0 && at(2) == 0 && at(3) == 0) return {QStringConverter::Utf32LE, 4, false};
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) != 0) return {QStringConverter::Utf32BE, 4, false};
    if (at(0) != 0 && at(1) == 0 && at(2) != 0 && at(3) == 0) return {QStringConverter::Utf16LE, 2, false};
    if (at(0) == 0 && at(1) != 0 && at(2) == 0 && at(3) != 0) return {QStringConverter::Utf16BE, 2, false};
    return {};
}

QString foundName(const Sniffed& s) {
    switch (s.encoding) {
    case QStringConverter::Utf16LE: return QStringLiteral("UTF-16LE");
    case QStringConverter::Utf16BE: return QStringLiteral("UTF-16BE");
    case QStringConverter::Utf32LE: return QStringLiteral("UTF-32LE");
    case QStringConverter::Utf32BE: return QStringLiteral("UTF-32BE");
    default: return QStringLiteral("UTF-8");
    }
}

// The encoding named by the XML declaration at the start of the text, if any.
std::optional<QString> declaredName(QStringView head) {
    if (head.startsWith(QChar(0xFEFF))) head = head.mid(1);
    // The space required after "<?xml" keeps "<?xml-stylesheet" from passing as a declaration.
    if (!head.startsWith(u"<?xml") || head.size() < 6 || !head[5].isSpace()) return std::nullopt;
    const qsizetype end = head.indexOf(u"?>");
    if (end < 0) return std::nullopt;
    static const QRegularExpression name(QStringLiteral("\\sencoding\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch m = name.match(head.left(end));
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}

// The converter for a declared name; US-ASCII is Latin 1 held to seven bits.
std::optional<Enc> converterFor(const QString& name, bool* ascii) {
    const QString upper = name.toUpper();
    *ascii = upper == u"US-ASCII" || upper == u"ASCII" || upper == u"ANSI_X3.4-1968";
    // Latin 1 has a character for every byte, so it reports no error for E9; the flag makes
    // decode() and encode() check for seven bits themselves.
    if (*ascii) return QStringConverter::Latin1;
    const auto e = QStringConverter::encodingForName(name.toLatin1().constData());
    // System means the locale's encoding, which would make one file read differently from machine
    // to machine.
    if (!e || *e == QStringConverter::System) return std::nullopt;
    return e;
}

int widthOf(Enc e) {
    switch (e) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE: return 2;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE: return 4;
    default: return 1;
    }
}

// A declaration agrees with the bytes when it names an encoding of the same width, the
// same byte order where it names one, and UTF-8 where a UTF-8 byte-order mark stands.
bool agrees(const Sniffed& s, Enc declared) {
    if (widthOf(declared) != s.width) return false;
    if (s.width == 1) return !s.bom || declared == QStringConverter::Utf8;
    return declared == QStringConverter::Utf16 || declared == QStringConverter::Utf32 || declared == s.encoding;
}

bool sevenBit(const QByteArray& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

QString decodeStrictly(const QByteArray& bytes, Enc e, bool* ok) {
    // Keeps a byte-order mark in the text as U+FEFF. By default the decoder drops it, and encode()
    // would then write the file without it.
    QStringDecoder decoder(e, QStringConverter::Flag::ConvertInitialBom);
    // The conversion runs when the result becomes a QString; with auto here, hasError() would be
    // asked before anything was decoded.
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

// Decodes as the bytes and their declaration say. With `exact`, also proves that the
// text encodes back to the very same bytes.
std::optional<SidecarEncoding::Decoded> decode(const QByteArray& bytes, bool exact, QString* why) {
    const Sniffed s = sniff(bytes);
    SidecarEncoding enc;
    enc.encoding = s.encoding;
    enc.name = foundName(s);
    bool ok = true;
    // 512 code units are 512, 1024 or 2048 bytes; a declaration that does not end within them
    // counts as none. A character cut in two at the end does not matter, since the full decoding
    // below sets ok anew.
    const QString head = s.width == 1 ? QString::fromLatin1(bytes.left(512))
                                      : decodeStrictly(bytes.left(512 * s.width), s.encoding, &ok);
    const std::optional<QString> declared = declaredName(head);
    if (declared) {
        bool ascii = false;
        const auto named = converterFor(*declared, &ascii);
        if (!named) {
            *why = QStringLiteral("it is written in %1, which can’t be edited safely").arg(*declared);
            return std::nullopt;
        }
        if (!agrees(s, *named)) {
            *why = QStringLiteral("it says it is written in %1 but is written in %2").arg(*declared, enc.name);
            return std::nullopt;
        }
        // With one-byte units UTF-8 was an assumption, and the declaration decides. With wider
        // ones the sniffed encoding stays, because it holds the byte order that a plain "UTF-16"
        // leaves open.
        if (s.width == 1) enc.encoding = *named;
        enc.asciiOnly = ascii;
        enc.name = *declared;
    }
    QString text = decodeStrictly(bytes, enc.encoding, &ok);
    if (!ok || (enc.asciiOnly && !sevenBit(bytes))) {
        *why = declared || s.width > 1 ? QStringLiteral("it is not valid %1").arg(enc.name)
                                        : QStringLiteral("it is not valid UTF-8 and names no other encoding");
        return std::nullopt;
    }
    // encode() returns an optional, and an empty one differs from any bytes, so text that cannot
    // be encoded is refused here too.
    if (exact && enc.encode(text) != bytes) {
        *why = QStringLiteral("its %1 can’t be read and written back exactly").arg(enc.name);
        return std::nullopt;
    }
    return SidecarEncoding::Decoded{std::move(text), enc};
}
}  // namespace

std::optional<SidecarEncoding::Decoded> SidecarEncoding::forEditing(const QByteArray& bytes, QString* why) {
    QString reason;
    auto decoded = decode(bytes, true, &reason);
    if (!decoded && why) *why = reason;
    return decoded;
}

QString SidecarEncoding::forReading(const QByteArray& bytes) {
    QString ignored;
    if (auto decoded = decode(bytes, false, &ignored)) return decoded->text;
    bool ok = true;
    // An E9 followed by a space is not valid UTF-8, so such a text comes from Latin 1, where that
    // byte is "é" and no byte can fail.
    const QString text = decodeStrictly(bytes, QStringConverter::Utf8, &ok);
    return ok ? text : QString::fromLatin1(bytes);
}

std::optional<QByteArray> SidecarEncoding::encode(const QString& text) const {
    if (asciiOnly)
        for (const QChar c : text)
            if (c.unicode() >= 0x80) return std::nullopt;
    // Without the WriteBom flag the encoder adds no mark of its own; one goes out when the text
    // starts with U+FEFF.
    QStringEncoder encoder(encoding);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return bytes;
}
