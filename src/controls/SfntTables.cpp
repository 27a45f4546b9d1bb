/*
 * Writes and edits the big-endian bytes of OpenType fonts. A caller can change a layout table with
 * renameFeature, make a new name table with nameTable, put both into the map of tables and have
 * assemble lay out the file. The checksums are worked out in assemble, so changes to a table must
 * come before it.
 */
#include "controls/SfntTables.h"
#include <QtEndian>
#include <bit>
#include <vector>

namespace SfntTables {
namespace {
quint16 read16(const QByteArray& bytes, qsizetype at) { return qFromBigEndian<quint16>(bytes.constData() + at); }

void append16(QByteArray& out, quint32 value) {
    char b[2];
    qToBigEndian<quint16>(quint16(value), b);
    out.append(b, 2);
}

void append32(QByteArray& out, quint32 value) {
    char b[4];
    qToBigEndian<quint32>(value, b);
    out.append(b, 4);
}

void write32(QByteArray& out, qsizetype at, quint32 value) { qToBigEndian<quint32>(value, out.data() + at); }

// The sum of the big-endian 32-bit words, the last one padded with zeros.
quint32 checksum(const QByteArray& bytes) {
    // Overflow is wanted: the sum is defined modulo 2^32, as unsigned arithmetic wraps.
    quint32 sum = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 4) {
        quint32 word = 0;
        for (qsizetype k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < bytes.size() ? quint8(bytes[i + k]) : 0);
        sum += word;
    }
    return sum;
}

void padToFour(QByteArray& out) {
    while (out.size() % 4) out.append('\0');
}
}  // namespace

// The map is taken by value, so clearing the field in "head" leaves the caller's table alone.
QByteArray assemble(Tables tables) {
    const auto head = tables.find("head");
    if (head != tables.end() && head->second.size() >= 12) write32(head->second, 8, 0);  // summed as zero
    const quint32 count = quint32(tables.size());
    // The largest power of two within the count, from which the directory's search fields follow.
    // Ten tables give a power of 8 and the fields 128, 3 and 32.
    const quint32 power = count ? std::bit_floor(count) : 1;
    QByteArray out;
    const bool cff = tables.count("CFF ") || tables.count("CFF2");
    append32(out, cff ? 0x4F54544Fu : 0x00010000u);  // "OTTO" for CFF outlines
    append16(out, count);
    append16(out, power * 16);
    append16(out, quint32(std::countr_zero(power)));
    append16(out, count * 16 - power * 16);
    // Table data begins after the 12-byte header and a 16-byte record for each table, so at 172
    // for ten tables.
    quint32 offset = 12 + count * 16;
    for (const auto& [tag, data] : tables) {
        out.append(tag.left(4).leftJustified(4, ' '));
        append32(out, checksum(data));
        append32(out, offset);
        append32(out, quint32(data.size()));
        // Rounded up just as padToFour pads the data below: a table of 45 bytes is recorded with
        // length 45 but moves the next offset by 48. Both loops walk the map in the same order,
        // which keeps the offsets true.
        offset += quint32((data.size() + 3) / 4 * 4);
    }
    qsizetype headAt = -1;
    for (const auto& [tag, data] : tables) {
        if (tag == "head") headAt = out.size();
        out.append(data);
        padToFour(out);
    }
    // The field still holds zero while the file is summed. Storing the constant minus that sum
    // makes the finished file add up to the constant.
    if (headAt >= 0 && tables.at("head").size() >= 12) write32(out, headAt + 8, 0xB1B0AFBAu - checksum(out));
    return out;
}

bool renameFeature(QByteArray& layoutTable, const QByteArray& from, const QByteArray& to) {
    // Header: version (4 bytes), then the offsets of the script list and the feature list.
    if (layoutTable.size() < 10 || from.size() != 4 || to.size() != 4) return false;
    const qsizetype list = read16(layoutTable, 6);
    if (list + 2 > layoutTable.size()) return false;
    const qsizetype count = read16(layoutTable, list);
    // The whole record array is checked here, so the loop can read and replace tags without
    // further tests.
    if (list + 2 + count * 6 > layoutTable.size()) return false;
    bool renamed = false;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype record = list + 2 + i * 6;  // tag, then the offset of the feature
        // The search goes on after a match, as several records may carry the same tag.
        if (layoutTable.mid(record, 4) != from) continue;
        // Both tags are four bytes long, so no offset in the table shifts.
        layoutTable.replace(record, 4, to);
        renamed = true;
    }
    return renamed;
}

QByteArray nameTable(const QString& family, const QString& style) {
    const QString postScript = QString(family).remove(QLatin1Char(' ')) + QLatin1Char('-') +
                               QString(style).remove(QLatin1Char(' '));
    // By name ID, as records must be sorted: family, style, unique name, full name,
    // PostScript name, typographic family and style.
    const std::vector<std::pair<quint16, QString>> names = {
        {1, family}, {2, style}, {3, postScript}, {4, family + QLatin1Char(' ') + style},
        {6, postScript}, {16, family}, {17, style}};
    QByteArray strings;
    QByteArray out;
    append16(out, 0);
    append16(out, quint32(names.size()));
    // Where the strings start: after the 6-byte header and seven 12-byte records, at 90.
    append16(out, quint32(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar c : text) append16(utf16, c.unicode());
        // The last two fields are the string's length in bytes and its start among the strings.
        // The size of `strings` is that start only because the text is appended afterwards: a
        // family of three UTF-16 units takes bytes 0 to 5, and the style begins at 6.
        for (quint32 field : {3u, 1u, 0x409u, quint32(id), quint32(utf16.size()), quint32(strings.size())})
            append16(out, field);
        strings.append(utf16);
    }
    return out + strings;
}

}  // namespace SfntTables
