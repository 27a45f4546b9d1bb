/*
 * Walks an XML text once with Qt's stream reader and rescans the raw characters of the start tags
 * whose attributes may be edited, since the reader gives decoded values but no attribute
 * positions. The static read runs one XmpReading, whose run loop hands each token to take and on
 * to start or end. Those two share a stack of open elements and fill the document's descriptions,
 * properties and prefixes. Only editing mode records pieces, each tagged with the property that
 * owns it, and outline later filters on that tag.
 */
#include "library/XmpDocument.h"
#include <QXmlStreamReader>

namespace {
// Exactly the four characters XML counts as white space; QChar::isSpace would also accept others,
// such as the no-break space.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// One attribute of a start tag as written. The reader has already checked the tag, so
// values never hold their own quote or "<".
struct RawAttribute {
    // A view into the scanned text, so that text must outlive it.
    QStringView name;
    // In <a b = "c"> the attribute b has blankBefore 2, start 3, valueStart 8, valueEnd 9 and end
    // 10.
    qsizetype blankBefore = 0, start = 0, valueStart = 0, valueEnd = 0, end = 0;
    QChar quote;
};

// `start` is the index of "<" and `end` is one past ">". An attribute is added only once its
// closing quote is found before `end`.
std::vector<RawAttribute> scanTag(const QString& t, qsizetype start, qsizetype end) {
    std::vector<RawAttribute> out;
    qsizetype p = start + 1;
    while (p < end && !isBlank(t[p]) && t[p] != u'/' && t[p] != u'>') ++p;
    for (;;) {
        RawAttribute a;
        a.blankBefore = p;
        while (p < end && isBlank(t[p])) ++p;
        if (p >= end || t[p] == u'/' || t[p] == u'>') break;
        a.start = p;
        while (p < end && !isBlank(t[p]) && t[p] != u'=') ++p;
        a.name = QStringView(t).mid(a.start, p - a.start);
        while (p < end && t[p] != u'"' && t[p] != u'\'') ++p;  // blanks and "="
        if (p >= end) break;
        a.quote = t[p];
        a.valueStart = p + 1;
        a.valueEnd = t.indexOf(a.quote, a.valueStart);
        if (a.valueEnd < 0 || a.valueEnd >= end) break;
        p = a.end = a.valueEnd + 1;
        out.push_back(a);
    }
    return out;
}

// The attributes of a tag by name (a tag may hold very many).
QHash<QStringView, const RawAttribute*> byName(const std::vector<RawAttribute>& list) {
    // Keys view the text and values point into `list`, so the list must neither grow nor go away
    // while the map is in use.
    QHash<QStringView, const RawAttribute*> out;
    out.reserve(qsizetype(list.size()));
    for (const RawAttribute& a : list) out.insert(a.name, &a);
    return out;
}

bool isDeclaration(QStringView name) { return name == u"xmlns" || name.startsWith(u"xmlns:"); }

// The first line feed decides for the whole text: "a\r\nb\n" gives "\r\n". A lone carriage return
// counts only when there is no line feed at all.
QString firstLineEnd(const QString& t) {
    const qsizetype lf = t.indexOf(u'\n');
    if (lf > 0 && t[lf - 1] == u'\r') return QStringLiteral("\r\n");
    if (lf < 0 && t.contains(u'\r')) return QStringLiteral("\r");
    return QStringLiteral("\n");
}

// Built from the URI rather than the prefix, so two spellings of one name give equal outline
// lines.
QString key(const XmpName& n) { return u'{' + n.uri + u'}' + n.local; }
}  // namespace

// The reader's walk over the tokens, building an XmpDocument.
class XmpReading {
public:
    // The reader does not count a leading byte-order mark in its offsets.
    XmpReading(const QString& text, bool forEditing)
        : t_(text), editing_(forEditing), shift_(text.startsWith(QChar(0xFEFF)) ? 1 : 0) {}

    std::optional<XmpDocument> run(QString* why) {
        doc_.lineEnd_ = firstLineEnd(t_);
        doc_.properties_.reserve(256);
        QXmlStreamReader r(t_);
        while (!r.atEnd()) {
            const auto token = r.readNext();
            // Must come before take: the stack still ends with the element the text sits in, which
            // decides the owner of the text piece.
            if (token != QXmlStreamReader::Characters) flushText();
            if (!take(r, token)) {
                if (why) *why = problem_;
                return std::nullopt;
            }
        }
        // Malformed input arrives as an Invalid token, which take lets pass; it ends the loop and
        // is reported here.
        if (r.hasError()) {
            if (why)
                *why = QStringLiteral("it is not well-formed XML (line %1: %2)").arg(r.lineNumber()).arg(r.errorString());
            return std::nullopt;
        }
        // Moves the result out, so an XmpReading serves for one run.
        return std::move(doc_);
    }

private:
    struct Open {
        XmpName name;
        bool isRdf = false, isDescription = false;
        // An index, not a pointer, because properties_ may reallocate as it grows; -1 for any
        // other element.
        int property = -1;  // index of the description property this element is
        // Inherited by everything nested inside the property, so leaving a property out of the
        // outline drops its whole subtree.
        std::optional<XmpName> owner;
        QHash<QString, QString> scope;
        qsizetype tagEnd = 0;
        bool holdsElements = false;
        QString text;
    };

    bool take(QXmlStreamReader& r, QXmlStreamReader::TokenType token) {
        switch (token) {
        case QXmlStreamReader::StartElement: return start(r);
        case QXmlStreamReader::EndElement: return end(r);
        case QXmlStreamReader::Characters:
            if (deep_ > 0) return true;
            // Collects the property's direct text only. A comment in the middle doesn't split it:
            // Re<!-- x -->d reads as "Red".
            if (!open_.empty() && open_.back().property >= 0) open_.back().text += r.text().toString();
            if (editing_) pendingText_ += r.text().toString();
            return true;
        // The leading letter keeps the kinds apart, so a comment never compares equal to text with
        // the same words.
        case QXmlStreamReader::Comment: return piece(QStringLiteral("C ") + r.text().toString());
        case QXmlStreamReader::ProcessingInstruction:
            return piece(QStringLiteral("P ") + r.processingInstructionTarget().toString() + u' ' +
                         r.processingInstructionData().toString());
        case QXmlStreamReader::DTD:
            if (editing_) return refuse(QStringLiteral("it has a document type declaration"));
            return piece(QStringLiteral("D ") + r.text().toString());
        default: return true;
        }
    }

    bool start(QXmlStreamReader& r) {
        // Reading needs nothing from inside a property's value but that it holds markup.
        if (!editing_ && (deep_ > 0 || (!open_.empty() && open_.back().property >= 0))) {
            // Counts the nested elements so that end can pair them off: <c:D><e:F/></c:D> takes
            // deep_ through 1, 2, 1, 0. Nothing else is recorded for them, their namespace
            // declarations included.
            if (deep_++ == 0) open_.back().holdsElements = true;
            return true;
        }
        const qsizetype end = r.characterOffset() + shift_;
        // Well-formed attribute values cannot hold a raw "<", so the nearest one before the tag's
        // end is the one that opens it.
        const qsizetype start = end > 0 ? t_.lastIndexOf(u'<', end - 1) : -1;
        if (start < 0 || t_[end - 1] != u'>') return refuse(QStringLiteral("its markup could not be located"));
        // Points into open_, so the new element may be pushed only after the last use of `parent`.
        Open* parent = open_.empty() ? nullptr : &open_.back();
        Open o;
        o.name = {r.namespaceUri().toString(), r.name().toString()};
        o.tagEnd = end;
        o.scope = parent ? parent->scope : QHash<QString, QString>();
        for (const auto& d : r.namespaceDeclarations()) {
            o.scope.insert(d.prefix().toString(), d.namespaceUri().toString());
            if (!doc_.prefixes_.contains(d.prefix().toString(), d.namespaceUri().toString()))
                doc_.prefixes_.insert(d.prefix().toString(), d.namespaceUri().toString());
        }
        o.isRdf = o.name == XmpName{XmpNamespace::rdf, QStringLiteral("RDF")};
        // Only direct children of rdf:RDF count; an rdf:Description nested in a property's value
        // is part of that value.
        o.isDescription = parent && parent->isRdf && o.name == XmpName{XmpNamespace::rdf, QStringLiteral("Description")};
        o.owner = parent ? parent->owner : std::nullopt;
        if (parent) parent->holdsElements = true;
        const bool located = o.isDescription || (parent && parent->isDescription);
        const auto raw = located ? scanTag(t_, start, end) : std::vector<RawAttribute>();
        if (parent && parent->isDescription) {
            o.owner = o.name;
            o.property = int(doc_.properties_.size());
            XmpDocument::Property p;
            p.name = o.name;
            p.qualifiedName = r.qualifiedName().toString();
            p.element = true;
            p.whole.start = start;
            p.blankBefore = start;
            while (p.blankBefore > 0 && isBlank(t_[p.blankBefore - 1])) --p.blankBefore;
            // Kept verbatim with their leading blanks, so that an edit rebuilding the element can
            // bind its prefix again.
            for (const RawAttribute& a : raw)
                if (isDeclaration(a.name)) p.declarations += t_.mid(a.blankBefore, a.end - a.blankBefore);
            doc_.properties_.push_back(std::move(p));
        }
        if (editing_) doc_.pieces_.push_back({o.owner, QStringLiteral("< ") + key(o.name)});
        const auto positions = o.isDescription ? byName(raw) : QHash<QStringView, const RawAttribute*>();
        // Reading needs only the descriptions' attributes; editing outlines every one.
        for (const auto& a : (o.isDescription || editing_) ? r.attributes() : QXmlStreamAttributes()) {
            const XmpName name{a.namespaceUri().toString(), a.name().toString()};
            std::optional<XmpName> owner = o.owner;
            // Attributes without a namespace, rdf:about and the xml: ones are not properties. They
            // keep the description's owner, which is none, so the outline always shows them.
            if (o.isDescription && !name.uri.isEmpty() && name.uri != XmpNamespace::rdf &&
                !name.uri.startsWith(QLatin1String("http://www.w3.org/XML/"))) {
                const RawAttribute* at = positions.value(a.qualifiedName());
                if (!at) return refuse(QStringLiteral("its markup could not be located"));
                owner = name;
                XmpDocument::Property p;
                p.name = name;
                p.qualifiedName = a.qualifiedName().toString();
                p.whole = {at->start, at->end};
                p.blankBefore = at->blankBefore;
                // The span covers the raw characters and `text` holds the decoded value: "A &amp;
                // B" spans 9 characters but reads as 5.
                p.value = {at->valueStart, at->valueEnd};
                p.quote = at->quote;
                p.text = a.value().toString();
                doc_.properties_.push_back(std::move(p));
            }
            if (editing_) doc_.pieces_.push_back({owner, QStringLiteral("@ ") + key(name) + u'=' + a.value().toString()});
        }
        if (o.isDescription) {
            // <a/> ends at 4 and gives 2; <a> ends at 3 and also gives 2. Quoted values end in a
            // quote, so a "/" just before ">" can only close the tag.
            const qsizetype insertAt = (end >= 2 && t_[end - 2] == u'/') ? end - 2 : end - 1;
            doc_.descriptions_.push_back({insertAt, o.scope});
        }
        open_.push_back(std::move(o));
        return true;
    }

    bool end(QXmlStreamReader& r) {
        if (deep_ > 0) {
            --deep_;
            return true;
        }
        if (open_.empty()) return refuse(QStringLiteral("its markup could not be located"));
        Open o = std::move(open_.back());
        open_.pop_back();
        const qsizetype end = r.characterOffset() + shift_;
        if (o.property >= 0) {
            XmpDocument::Property& p = doc_.properties_[std::size_t(o.property)];
            p.whole.end = end;
            // An empty element gets an empty value, while one that holds elements keeps none.
            if (!o.holdsElements) p.text = o.text;
        }
        // Closing pieces make nesting part of the outline, so moving an element into or out of
        // another shows as a difference.
        if (editing_) doc_.pieces_.push_back({o.owner, QStringLiteral(">")});
        return true;
    }

    // Text between two other pieces, as one piece; white space alone is layout.
    void flushText() {
        if (editing_ && !pendingText_.trimmed().isEmpty())
            doc_.pieces_.push_back({open_.empty() ? std::nullopt : open_.back().owner, QStringLiteral("T ") + pendingText_});
        pendingText_.clear();
    }

    bool piece(const QString& line) {
        if (editing_) doc_.pieces_.push_back({open_.empty() ? std::nullopt : open_.back().owner, line});
        return true;
    }

    bool refuse(const QString& why) {
        problem_ = why;
        return false;
    }

    const QString& t_;
    const bool editing_;
    const qsizetype shift_;
    int deep_ = 0;  // reading: how far inside a property's value the reader is
    XmpDocument doc_;
    std::vector<Open> open_;
    QString pendingText_;
    QString problem_;
};

std::optional<XmpDocument> XmpDocument::read(const QString& text, bool forEditing, QString* why) {
    return XmpReading(text, forEditing).run(why);
}

// In document order. The pointers lead into this document's own list and are valid only while it
// lives.
std::vector<const XmpDocument::Property*> XmpDocument::find(const XmpName& name) const {
    std::vector<const Property*> out;
    for (const Property& p : properties_)
        if (p.name == name) out.push_back(&p);
    return out;
}

// Pieces without an owner always stay. After a read that was not for editing there are no pieces,
// so the result is empty.
QStringList XmpDocument::outline(const std::vector<XmpName>& omitted) const {
    QStringList out;
    for (const Piece& p : pieces_) {
        if (p.owner && std::find(omitted.begin(), omitted.end(), *p.owner) != omitted.end()) continue;
        out << p.line;
    }
    return out;
}
