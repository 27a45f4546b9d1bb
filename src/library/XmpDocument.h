#pragma once
#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A property's name as XMP knows it: its namespace URI and local name, whatever prefix a
// file spells it with ("xap:Label" and "xmp:Label" are one property).
struct XmpName {
    QString uri;
    QString local;
    bool operator==(const XmpName&) const = default;
};

namespace XmpNamespace {
inline const QString rdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
inline const QString xmp = QStringLiteral("http://ns.adobe.com/xap/1.0/");
inline const QString photoMechanic = QStringLiteral("http://ns.camerabits.com/photomechanic/1.0/");
}  // namespace XmpNamespace

// A sidecar's text as a real XML reader sees it, with the positions an in-place edit
// needs: where each top-level rdf:Description's start tag ends and which prefixes are
// bound there, and where each property of those descriptions is written (an attribute of
// the description, or a child element of it). Markup inside comments, CDATA and
// processing instructions is never taken for elements. Positions are indices into the
// text that was read. Pure; safe on any thread.
class XmpDocument {
public:
    struct Span {
        qsizetype start = 0, end = 0;
    };

    struct Property {
        XmpName name;
        QString qualifiedName;   // as the file writes it
        bool element = false;
        Span whole;              // attribute: name to closing quote; element: "<" to its end
        qsizetype blankBefore = 0;  // where the white space in front of it begins
        Span value;              // attribute: the text between its quotes
        QChar quote;             // attribute: the quote it uses
        QString declarations;    // element: the namespace declarations of its start tag, verbatim
        std::optional<QString> text;  // the value as read; none for an element holding markup
    };

    struct Description {
        qsizetype insertAt = 0;        // where a new attribute goes: before "/>" or ">"
        QHash<QString, QString> scope;  // prefix -> URI bound at its start tag
    };

    // Reads a whole document; none with a reason in `why` when it is not well-formed XML.
    // For editing, a document type declaration is refused too (no sidecar needs one), and
    // the outline is kept.
    static std::optional<XmpDocument> read(const QString& text, bool forEditing, QString* why);

    const std::vector<Description>& descriptions() const { return descriptions_; }
    std::vector<const Property*> find(const XmpName& name) const;
    // Every prefix bound anywhere in the document, with each URI it is bound to.
    const QMultiHash<QString, QString>& prefixes() const { return prefixes_; }
    // One line per piece of the document (elements, attributes by namespace, text,
    // comments, instructions), leaving out the named properties of the descriptions and
    // the white space between elements. Two versions with equal outlines say the same
    // but for those properties.
    QStringList outline(const std::vector<XmpName>& omitted) const;
    // The line ending the text uses ("\r\n", "\r"; "\n" when it has none).
    const QString& lineEnd() const { return lineEnd_; }

private:
    struct Piece {
        std::optional<XmpName> owner;  // the description property it belongs to
        QString line;
    };
    friend class XmpReading;
    std::vector<Description> descriptions_;
    std::vector<Property> properties_;
    QMultiHash<QString, QString> prefixes_;
    std::vector<Piece> pieces_;
    QString lineEnd_;
};
