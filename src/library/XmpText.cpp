// The text operations of a sidecar: reading the tag and editing one property. Properties
// are found with an XML reader by namespace URI (XmpDocument, XmpEdit); only text that is
// not well-formed XML is searched for the properties' usual spellings, so that a tag
// another tool wrote into a broken file still reads. Broken files are never edited.
#include "library/XmpStore.h"
#include "library/XmpDocument.h"
#include "library/XmpEdit.h"

namespace XmpStore {
namespace {

const XmpName colourClassName{XmpNamespace::photoMechanic, QStringLiteral("ColorClass")};
const XmpName labelName{XmpNamespace::xmp, QStringLiteral("Label")};

// The namespace and usual prefix of a property named with one of the two prefixes of
// ours ("photomechanic:ColorClass", "xmp:Label").
std::optional<std::pair<XmpName, QString>> known(const QString& name) {
    const qsizetype colon = name.indexOf(u':');
    if (colon < 0) return std::nullopt;
    const QString prefix = name.left(colon), local = name.mid(colon + 1);
    if (prefix == u"photomechanic") return std::pair{XmpName{XmpNamespace::photoMechanic, local}, prefix};
    if (prefix == u"xmp") return std::pair{XmpName{XmpNamespace::xmp, local}, prefix};
    return std::nullopt;
}

// --- Text that is not well-formed XML: the properties' usual spellings ---

QString unescape(QString v) {
    v.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    v.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    v.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    v.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return v;
}

// The value of `name` as an attribute quoted with `quote`. The name must stand on its own
// (white space before it, so "myxmp:Label" is not "xmp:Label"); white space around the
// equals sign is accepted.
std::optional<QString> attributeSpelling(const QString& name, const QString& text, QChar quote) {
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
        return unescape(text.mid(p + 1, close - p - 1));
    }
    return std::nullopt;
}

std::optional<QString> elementSpelling(const QString& name, const QString& text) {
    const QString open = u'<' + name + u'>';
    const qsizetype at = text.indexOf(open);
    if (at < 0) return std::nullopt;
    const qsizetype start = at + open.size();
    const qsizetype close = text.indexOf(QStringLiteral("</") + name + u'>', start);
    if (close < 0) return std::nullopt;
    return unescape(text.mid(start, close - start));
}

std::optional<QString> spelledValue(const QString& name, const QString& text) {
    if (auto v = attributeSpelling(name, text, u'"')) return v;
    if (auto v = attributeSpelling(name, text, u'\'')) return v;
    return elementSpelling(name, text);
}

// --- Well-formed documents ---

std::optional<QString> valueIn(const XmpDocument& doc, const XmpName& name) {
    for (const XmpDocument::Property* p : doc.find(name))
        if (p->text) return p->text;
    return std::nullopt;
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

QString edited(const QString& name, const std::optional<QString>& value, const QString& text) {
    const auto property = known(name);
    if (!property) return text;
    const auto out = XmpEdit::apply(text, {{property->first, property->second, value}}, nullptr);
    return out.value_or(text);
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

std::optional<QString> value(const QString& name, const QString& text) {
    if (const auto property = known(name)) {
        if (const auto doc = XmpDocument::read(text, false, nullptr)) return valueIn(*doc, property->first);
    }
    return spelledValue(name, text);
}

QString set(const QString& name, const QString& newValue, const QString& text) {
    return edited(name, newValue, text);
}

QString remove(const QString& name, const QString& text) { return edited(name, std::nullopt, text); }

std::optional<QString> tagEdit(int tag, const std::optional<QString>& label, const QString& text, QString* why) {
    const QString cls = QString::number(tag < 1 ? 0 : tag);
    const std::optional<QString> labelValue = tag >= 1 ? label : std::nullopt;
    return XmpEdit::apply(text,
                          {{colourClassName, QStringLiteral("photomechanic"), cls}, {labelName, QStringLiteral("xmp"), labelValue}},
                          why);
}

std::optional<int> parse(const QString& text, const LabelMap& labels) {
    // No markup can spell these names any other way: without them there is no tag to read.
    if (!text.contains(u"ColorClass") && !text.contains(u"Label")) return std::nullopt;
    std::optional<QString> cls, label;
    if (const auto doc = XmpDocument::read(text, false, nullptr)) {
        cls = valueIn(*doc, colourClassName);
        label = valueIn(*doc, labelName);
    } else {
        cls = spelledValue(QStringLiteral("photomechanic:ColorClass"), text);
        label = spelledValue(QStringLiteral("xmp:Label"), text);
    }
    if (cls) {
        if (const auto n = colourClassNumber(*cls)) return n;
    }
    if (label) {
        const auto it = labels.find(label->trimmed().toLower());
        return it == labels.end() ? 0 : it->second;
    }
    return std::nullopt;
}

}  // namespace XmpStore
