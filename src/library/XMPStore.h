#pragma once
#include <QString>
#include <functional>
#include <map>
#include <optional>

class QObject;

// Colour tags in XMP sidecars beside the photos, in the two properties other photo tools
// read: the tag number as photomechanic:ColorClass and the colour's name as xmp:Label.
// Sidecars are edited as text in place, so everything else another tool wrote into them
// stays byte for byte; markup is never parsed whole and never repaired.
namespace XMPStore {

using LabelMap = std::map<QString, int>;  // lower-cased colour name -> tag number

// The text of a new sidecar.
const QString& templateText();

// --- Finding the sidecar of a photo (shared with copy, move, bin and rename) ---

// The sidecar a new tag goes to: the photo's path without its last extension, plus ".xmp".
QString sidecarPath(const QString& photoPath);
// The sidecar that exists for a photo: the base name with an extension "xmp" in any letter
// case ("IMG.xmp", "IMG.XMP"); the lower-case spelling wins when several exist. None when
// there is no such file.
std::optional<QString> existingSidecar(const QString& photoPath);

// --- Text operations (pure) ---

// The unescaped value of a property in attribute or element form, or none.
std::optional<QString> value(const QString& name, const QString& text);
// The text with the property set (an existing attribute or element edited in place, else
// a new attribute on the first rdf:Description, declaring its namespace where needed).
QString set(const QString& name, const QString& value, const QString& text);
// The text with every attribute and element of the property removed.
QString remove(const QString& name, const QString& text);
// The text with the property's namespace declared on the first rdf:Description.
QString ensureNamespace(const QString& name, const QString& text);
// The tag a sidecar text states, or none when it says nothing about the tag.
std::optional<int> parse(const QString& text, const LabelMap& labels);

// Position in `text` where a new attribute of the first rdf:Description goes, or -1.
qsizetype attributePlace(const QString& text);

// --- Files ---

// The tag of a photo: its sidecar, else (JPEG, PNG, GIF, HEIC, TIFF) the image's own
// xmp:Label, else 0. Never fails; safe on any thread.
int readTag(const QString& photoPath, const LabelMap& labels);

// Sets the tag (0 clears it) and the label (none removes it) in the photo's sidecar,
// written atomically. A sidecar that exists but cannot be read, is not text, or holds no
// rdf:Description is left as it is and the write fails. On failure `error` receives a
// sentence for the user.
bool write(int tag, const std::optional<QString>& label, const QString& photoPath,
           QString* error = nullptr);

// Queues a write on the sidecar queue and returns at once. The label is the tag colour's
// name from the settings, looked up now. Errors are ignored.
void writeAsync(int tag, const QString& photoPath);
// The same with a label chosen by the caller.
void writeAsync(int tag, const std::optional<QString>& label, const QString& photoPath);
// The same, and `failed` receives the error sentence on the main thread when the write
// fails, so that the user can be told; dropped when `receiver` has gone by then. Call on
// the main thread.
void writeAsync(int tag, const std::optional<QString>& label, const QString& photoPath,
                QObject* receiver, std::function<void(const QString& error)> failed);
// Blocks until every queued write has reached its file. Called when the application quits
// (and also hooked to the application's aboutToQuit on first use).
void drain();

}  // namespace XMPStore
