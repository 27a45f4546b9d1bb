#include "library/XmpEdit.h"
#include <algorithm>

namespace XmpEdit {
namespace {
// A piece of the original text replaced by another (an insertion replaces nothing).
struct Splice {
    qsizetype start = 0, end = 0;
    QString with;
};

// The four escapes of every value written here (& < > "), and what else keeps a value as
// it was: a single quote inside single quotes; in an attribute, tabs and line breaks,
// which a reader would turn into spaces; a carriage return everywhere.
QString escape(const QString& v, bool attribute, QChar quote = u'"') {
    QString out;
    for (const QChar c : v) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += quote == u'\'' ? QStringLiteral("&apos;") : QStringLiteral("'"); break;
        case '\t': out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
        case '\n': out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
        case '\r': out += QStringLiteral("&#13;"); break;
        default: out += c;
        }
    }
    return out;
}

bool refuse(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

// Where a new property goes: the first description where the file binds its namespace,
// under the prefix bound there; else the first description, declaring a prefix the file
// already uses for the namespace elsewhere, or the usual one, whichever is bound to
// nothing else anywhere in the file (other readers tie a prefix to one namespace).
struct Place {
    int description = 0;
    QString prefix;
    bool declare = false;
};

std::optional<Place> placeFor(const XmpDocument& doc, const Change& c, QString* why) {
    const auto& descriptions = doc.descriptions();
    if (descriptions.empty()) {
        refuse(why, QStringLiteral("it has no rdf:Description to add the tag to"));
        return std::nullopt;
    }
    for (int i = 0; i < int(descriptions.size()); ++i) {
        QStringList bound;
        for (auto it = descriptions[std::size_t(i)].scope.cbegin(); it != descriptions[std::size_t(i)].scope.cend(); ++it)
            if (it.value() == c.name.uri && !it.key().isEmpty()) bound << it.key();
        if (bound.isEmpty()) continue;
        bound.sort();
        return Place{i, bound.first(), false};
    }
    QStringList candidates;
    for (auto it = doc.prefixes().cbegin(); it != doc.prefixes().cend(); ++it)
        if (it.value() == c.name.uri && !it.key().isEmpty()) candidates << it.key();
    candidates.sort();
    candidates << c.prefix;
    for (const QString& prefix : candidates) {
        const QStringList uris = doc.prefixes().values(prefix);
        if (std::all_of(uris.begin(), uris.end(), [&](const QString& u) { return u == c.name.uri; }) &&
            !descriptions.front().scope.contains(prefix))
            return Place{0, prefix, true};
    }
    refuse(why, QStringLiteral("it uses the prefix %1 for another namespace").arg(c.prefix));
    return std::nullopt;
}

bool plan(const XmpDocument& doc, const Change& c, std::vector<Splice>& splices, QString* why) {
    const auto found = doc.find(c.name);
    if (found.size() > 1) return refuse(why, QStringLiteral("it holds %1 more than once").arg(found.front()->qualifiedName));
    if (found.size() == 1) {
        const XmpDocument::Property& p = *found.front();
        if (!c.value) {
            splices.push_back({p.blankBefore, p.whole.end, QString()});
        } else if (!p.element) {
            splices.push_back({p.value.start, p.value.end, escape(*c.value, true, p.quote)});
        } else {
            const QString& q = p.qualifiedName;
            splices.push_back({p.whole.start, p.whole.end,
                               u'<' + q + p.declarations + u'>' + escape(*c.value, false) + QStringLiteral("</") + q + u'>'});
        }
        return true;
    }
    if (!c.value) return true;
    const auto place = placeFor(doc, c, why);
    if (!place) return false;
    const qsizetype at = doc.descriptions()[std::size_t(place->description)].insertAt;
    const QString indent = doc.lineEnd() + QStringLiteral("    ");
    QString insert;
    if (place->declare) insert += indent + QStringLiteral("xmlns:") + place->prefix + QStringLiteral("=\"") + c.name.uri + u'"';
    insert += indent + place->prefix + u':' + c.name.local + QStringLiteral("=\"") + escape(*c.value, true) + u'"';
    splices.push_back({at, at, insert});
    return true;
}

bool verified(const XmpDocument& before, const QString& edited, const std::vector<Change>& changes, QString* why) {
    const auto after = XmpDocument::read(edited, true, nullptr);
    if (!after) return refuse(why, QStringLiteral("the edited version would not be well-formed XML"));
    std::vector<XmpName> names;
    for (const Change& c : changes) {
        names.push_back(c.name);
        const auto found = after->find(c.name);
        const bool right = c.value ? found.size() == 1 && found.front()->text == c.value : found.empty();
        if (!right) return refuse(why, QStringLiteral("the edited version didn’t read back as intended"));
    }
    if (after->outline(names) != before.outline(names))
        return refuse(why, QStringLiteral("the edit would have changed more than the tag"));
    return true;
}
}  // namespace

std::optional<QString> apply(const QString& text, const std::vector<Change>& changes, QString* why) {
    const auto doc = XmpDocument::read(text, true, why);
    if (!doc) return std::nullopt;
    std::vector<Splice> splices;
    for (const Change& c : changes)
        if (!plan(*doc, c, splices, why)) return std::nullopt;
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < splices.size(); ++i)
        if (splices[i].start < splices[i - 1].end) {
            refuse(why, QStringLiteral("its tag is written in an overlapping way"));
            return std::nullopt;
        }
    QString out = text;
    for (auto s = splices.rbegin(); s != splices.rend(); ++s) out.replace(s->start, s->end - s->start, s->with);
    if (!verified(*doc, out, changes, why)) return std::nullopt;
    return out;
}

}  // namespace XmpEdit
