// The text edits of a sidecar: find, set and remove one property without parsing the
// document, so that everything around it is kept exactly as another tool wrote it.
#include "library/XMPStore.h"
#include <QRegularExpression>

namespace XMPStore {
namespace {

const QString kColourClass = QStringLiteral("photomechanic:ColorClass");
const QString kLabel = QStringLiteral("xmp:Label");

QString escape(QString v) {
    v.replace(u'&', QStringLiteral("&amp;"));
    v.replace(u'<', QStringLiteral("&lt;"));
    v.replace(u'>', QStringLiteral("&gt;"));
    v.replace(u'"', QStringLiteral("&quot;"));
    return v;
}

QString unescape(QString v) {
    v.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    v.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    v.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    v.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return v;
}

struct Span {
    qsizetype start = -1;  // first character of the value
    qsizetype end = -1;    // one past its last character
};

// The value of `name` as an attribute quoted with `quote`. The name must stand on its own
// (white space before it, so "myxmp:Label" is not "xmp:Label"); white space around the
// equals sign is accepted, as other tools write it and as `remove` finds it, so that
// setting such a property edits it instead of adding a second one.
std::optional<Span> attribute(const QString& name, const QString& text, QChar quote) {
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        if (at == 0 || !text[at - 1].isSpace()) continue;
        qsizetype p = at + name.size();
        while (p < text.size() && text[p].isSpace()) ++p;
        if (p >= text.size() || text[p] != u'=') continue;
        ++p;
        while (p < text.size() && text[p].isSpace()) ++p;
        if (p >= text.size() || text[p] != quote) continue;
        const qsizetype close = text.indexOf(quote, p + 1);
        if (close < 0) return std::nullopt;
        return Span{p + 1, close};
    }
    return std::nullopt;
}

std::optional<Span> element(const QString& name, const QString& text) {
    const QString open = u'<' + name + u'>';
    const qsizetype at = text.indexOf(open);
    if (at < 0) return std::nullopt;
    const qsizetype start = at + open.size();
    const qsizetype close = text.indexOf(QStringLiteral("</") + name + u'>', start);
    if (close < 0) return std::nullopt;
    return Span{start, close};
}

std::optional<Span> find(const QString& name, const QString& text) {
    if (auto s = attribute(name, text, u'"')) return s;
    if (auto s = attribute(name, text, u'\'')) return s;
    return element(name, text);
}

// Tag number of a colour-class value: 0 to 9 as written, 0 for any other integer, none
// for anything that is not an integer.
std::optional<int> colourClassNumber(const QString& raw) {
    QString v = raw.trimmed();
    bool negative = false;
    if (v.startsWith(u'+') || v.startsWith(u'-')) {
        negative = v.startsWith(u'-');
        v.remove(0, 1);
    }
    if (v.isEmpty()) return std::nullopt;
    for (QChar c : v)
        if (c < u'0' || c > u'9') return std::nullopt;
    while (v.size() > 1 && v.startsWith(u'0')) v.remove(0, 1);
    if (v.size() > 1 || (negative && v != u"0")) return 0;
    return v[0].unicode() - u'0';
}

}  // namespace

const QString& templateText() {
    static const QString text = QStringLiteral(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Quillmoor 0.2\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\">\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n");
    return text;
}

qsizetype attributePlace(const QString& text) {
    const QString opening = QStringLiteral("<rdf:Description");
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + 1)) {
        qsizetype p = at + opening.size();
        if (p < text.size() && !text[p].isSpace() && text[p] != u'>' && text[p] != u'/')
            continue;  // another element whose name merely begins the same way
        // The tag ends at the first ">" outside a quoted attribute value.
        QChar quote;
        for (; p < text.size(); ++p) {
            const QChar c = text[p];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return (p > 0 && text[p - 1] == u'/') ? p - 1 : p;
            }
        }
        return -1;
    }
    return -1;
}

std::optional<QString> value(const QString& name, const QString& text) {
    const auto span = find(name, text);
    if (!span) return std::nullopt;
    return unescape(text.mid(span->start, span->end - span->start));
}

QString ensureNamespace(const QString& name, const QString& text) {
    QString prefix;
    QString uri;
    if (name.startsWith(QStringLiteral("photomechanic:"))) {
        prefix = QStringLiteral("photomechanic");
        uri = QStringLiteral("http://ns.camerabits.com/photomechanic/1.0/");
    } else if (name.startsWith(QStringLiteral("xmp:"))) {
        prefix = QStringLiteral("xmp");
        uri = QStringLiteral("http://ns.adobe.com/xap/1.0/");
    } else {
        return text;
    }
    const qsizetype place = attributePlace(text);
    if (place < 0) return text;
    // The new attribute goes on the first rdf:Description, so the prefix must be declared
    // there or on an ancestor: everything before the place. A declaration on a later
    // rdf:Description would leave the new attribute's prefix unbound.
    const QString declaration = QStringLiteral("xmlns:") + prefix + u'=';
    if (QStringView(text).left(place).contains(declaration)) return text;
    QString out = text;
    out.insert(place, QStringLiteral("\n    ") + declaration + u'"' + uri + u'"');
    return out;
}

QString set(const QString& name, const QString& newValue, const QString& text) {
    const QString escaped = escape(newValue);
    if (const auto span = find(name, text)) {
        QString out = text;
        out.replace(span->start, span->end - span->start, escaped);
        return out;
    }
    QString out = ensureNamespace(name, text);
    const qsizetype place = attributePlace(out);
    if (place < 0) return out;
    out.insert(place, QStringLiteral("\n    ") + name + QStringLiteral("=\"") + escaped + u'"');
    return out;
}

QString remove(const QString& name, const QString& text) {
    const QString e = QRegularExpression::escape(name);
    const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("\\s+") + e + QStringLiteral("\\s*=\\s*\"[^\"]*\"")),
        QRegularExpression(QStringLiteral("\\s+") + e + QStringLiteral("\\s*=\\s*'[^']*'")),
        QRegularExpression(QStringLiteral("\\s*<") + e + QStringLiteral(">[\\s\\S]*?</") + e +
                           u'>'),
    };
    QString out = text;
    for (const auto& re : patterns) out.remove(re);
    return out;
}

std::optional<int> parse(const QString& text, const LabelMap& labels) {
    if (const auto cls = value(kColourClass, text)) {
        if (const auto n = colourClassNumber(*cls)) return n;
    }
    if (const auto label = value(kLabel, text)) {
        const auto it = labels.find(label->trimmed().toLower());
        return it == labels.end() ? 0 : it->second;
    }
    return std::nullopt;
}

}  // namespace XMPStore
