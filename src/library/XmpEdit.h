#pragma once
#include "library/XmpDocument.h"
#include <QString>
#include <optional>
#include <vector>

// Edits of a sidecar's properties in place, so that every other byte stays as the tool
// that wrote it left it. What to edit is found with an XML reader (XmpDocument): a
// property is matched by namespace URI, an attribute has only its value replaced, an
// element (with or without attributes, empty or not) is replaced where it stands, and a
// new property goes onto a description where the file already binds its namespace, under
// the prefix the file uses. The result is read again strictly before it is handed out:
// it must be well-formed, hold each set property exactly once with its new value, and
// say everything else exactly as before. Pure; safe on any thread.
namespace XmpEdit {

struct Change {
    XmpName name;
    QString prefix;                // used where the file binds no prefix to the namespace
    std::optional<QString> value;  // none removes the property
};

// The edited text, or none with a reason in `why` ("it holds ... twice"), in which case
// nothing must be written.
std::optional<QString> apply(const QString& text, const std::vector<Change>& changes, QString* why);

}  // namespace XmpEdit
