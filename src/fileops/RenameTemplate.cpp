/*
 * Fills a name template for one photo, copying plain characters and replacing each braced token
 * with its text. render walks the template and hands every token to value, which draws on the
 * photo's base name or on a Sequence the caller parsed beforehand. Nothing is kept between calls.
 * Template errors leave as a thrown RenameProblem, whereas unreadable sequence text just gives no
 * Sequence.
 */
#include "fileops/RenameTemplate.h"
#include <QStringList>
#include <QTextBoundaryFinder>

namespace RenameTemplate {
namespace {
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimBlanks(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    return s.mid(a, b - a);
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A whole decimal number with an optional sign, as a sign and a magnitude. The magnitude
// may reach 2^63, the most negative 64-bit number; that only ever means "all of it".
struct Count {
    bool negative = false;
    quint64 magnitude = 0;
};

std::optional<Count> readCount(const QString& s) {
    Count c;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) c.negative = s[i++] == u'-';
    if (i == s.size()) return std::nullopt;
    const quint64 limit = c.negative ? (quint64(1) << 63) : (quint64(1) << 63) - 1;
    for (; i < s.size(); ++i) {
        if (!isAsciiDigit(s[i])) return std::nullopt;
        const quint64 d = quint64(s[i].unicode() - u'0');
        // Checked before multiplying so the magnitude cannot wrap. For a positive count, after
        // 922337203685477580 a further 7 still fits, while 8 is refused.
        if (c.magnitude > (limit - d) / 10) return std::nullopt;
        c.magnitude = c.magnitude * 10 + d;
    }
    return c;
}

// Boundaries of user-perceived characters, so an accent or an emoji counts once.
std::vector<qsizetype> graphemeBounds(const QString& s) {
    std::vector<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    for (qsizetype p = 0; p >= 0; p = finder.toNextBoundary()) bounds.push_back(p);
    return bounds;  // 0 ... s.size()
}

// A positive count takes characters from the front, a negative one from the end: of IMG_1234, 3
// gives IMG and -4 gives 1234.
QString part(const QString& base, const Count& count) {
    const std::vector<qsizetype> bounds = graphemeBounds(base);
    const quint64 characters = bounds.size() - 1;
    // Must come before the cast and the indexing below, as a magnitude can reach 2^63. It also
    // covers an empty base, which has the single bound 0.
    if (count.magnitude >= characters) return base;
    const qsizetype n = qsizetype(count.magnitude);
    if (!count.negative) return base.left(bounds[size_t(n)]);
    return base.mid(bounds[bounds.size() - 1 - size_t(n)]);
}

[[noreturn]] void refuse(const QString& message) { throw RenameProblem{message, {}}; }
}  // namespace

std::optional<Sequence> sequence(const QString& text) {
    const QString t = trimBlanks(text);
    qsizetype first = 0;
    while (first < t.size() && !isAsciiDigit(t[first])) ++first;
    const qsizetype digits = t.size() - first;
    if (digits == 0 || digits > 9) return std::nullopt;
    Sequence seq;
    for (qsizetype i = first; i < t.size(); ++i) {
        // The number runs from the first digit to the end, so a prefix never holds a digit:
        // 2024-001 is refused at its dash.
        if (!isAsciiDigit(t[i])) return std::nullopt;
        seq.start = seq.start * 10 + (t[i].unicode() - u'0');
    }
    seq.prefix = t.left(first);
    seq.width = int(digits);
    return seq;
}

QString value(const QString& token, const QString& base, qint64 number,
              const std::optional<Sequence>& seq) {
    QStringList pieces;
    const qsizetype colon = token.indexOf(u':');
    // Splits at the first colon only, so {filenamebase:1:2} passes 1:2 to readCount, which refuses
    // it. An empty half is dropped, so {filenamebase:} gives the whole base name.
    for (const QString& p : colon < 0 ? QStringList{token}
                                      : QStringList{token.left(colon), token.mid(colon + 1)})
        if (!p.isEmpty()) pieces << trimBlanks(p);
    const QString name = pieces.isEmpty() ? QString() : pieces[0].toLower();

    if (name == u"filenamebase") {
        if (pieces.size() < 2) return base;
        const auto count = readCount(pieces[1]);
        if (!count || count->magnitude == 0)
            refuse(QStringLiteral("{%1} needs a number after the colon, like {filenamebase:-4}")
                       .arg(token));
        return part(base, *count);
    }
    if (name == u"seq" || name == u"seqn") {
        if (!seq) refuse(QStringLiteral("Set where the sequence starts, like 0001"));
        const QString digits = QString::number(seq->start + number);
        // Starting from 0098, shot number 2 gives 0100. A number longer than the width is kept
        // whole.
        return seq->prefix + digits.rightJustified(seq->width, u'0');
    }
    refuse(QStringLiteral("{%1} isn’t something Quillmoor can fill in. Use {filenamebase}, "
                          "{filenamebase:-4} or {seq}")
               .arg(token));
}

QString render(const QString& templ, const QString& base, qint64 number,
               const std::optional<Sequence>& seq) {
    QString out;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ[i];
        if (c == u'}') refuse(QStringLiteral("There’s a } without a { before it"));
        if (c != u'{') {
            out += c;
            continue;
        }
        const qsizetype close = templ.indexOf(u'}', i + 1);
        if (close < 0) refuse(QStringLiteral("There’s a { without a } after it"));
        out += value(templ.mid(i + 1, close - i - 1), base, number, seq);
        // Goes on after the closing brace without scanning the inserted text, so braces in a base
        // name are copied as they are.
        i = close;
    }
    return out;
}

bool usesSequence(const QString& templ) {
    const QString lower = templ.toLower();
    return lower.contains(u"{seq}") || lower.contains(u"{seqn}");
}

}  // namespace RenameTemplate
