#pragma once
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QObject;

// Colour tags in XMP sidecars beside the photos, in the two properties other photo tools
// read: the tag number as photomechanic:ColorClass and the colour's name as xmp:Label.
// An existing sidecar is edited in place, located with an XML reader, so that everything
// else another tool wrote into it stays byte for byte; a sidecar that cannot be edited
// that way (not well-formed, an encoding that cannot be kept, a link, other names) is
// left exactly as it is and the write fails with a sentence.
namespace XmpStore {

using LabelMap = std::map<QString, int>;  // lower-cased colour name -> tag number

// The text of a new sidecar.
const QString& templateText();

// --- Finding the sidecar of a photo (shared with copy, move, bin and rename) ---

// The sidecar a new tag goes to: the photo's path without its last extension, plus ".xmp".
QString sidecarPath(const QString& photoPath);
// The sidecar that exists for a photo: the base name with an extension "xmp" in any letter
// case ("IMG.xmp", "IMG.XMP"); the lower-case spelling wins when several exist. A symbolic
// link of that name counts too (and is never written through). None when there is none.
std::optional<QString> existingSidecar(const QString& photoPath);

// --- Text operations (pure) ---
// Properties are named with the usual prefixes ("photomechanic:ColorClass", "xmp:Label")
// and found by their namespace, whatever prefix a file uses for it.

// The value of a property in attribute or element form, or none. Text that is not
// well-formed XML is searched for the usual spellings instead.
std::optional<QString> value(const QString& name, const QString& text);
// The text with the property set in place (an attribute's value, or an element replaced
// where it stands; else a new attribute), or the text unchanged where that cannot be done
// safely.
QString set(const QString& name, const QString& value, const QString& text);
// The text with the property removed, or unchanged where that cannot be done safely.
QString remove(const QString& name, const QString& text);
// The text with the colour class and the label set as `write` sets them (a tag below 1
// or no label removes the label), or none with the reason in `why`.
std::optional<QString> tagEdit(int tag, const std::optional<QString>& label, const QString& text,
                               QString* why = nullptr);
// The tag a sidecar text states, or none when it says nothing about the tag.
std::optional<int> parse(const QString& text, const LabelMap& labels);

// --- Files ---

// The tag of a photo: its sidecar, else (JPEG, PNG, GIF, HEIC, TIFF) the image's own
// xmp:Label, else 0. Never fails; safe on any thread.
int readTag(const QString& photoPath, const LabelMap& labels);

// Sets the tag (0 clears it) and the label (none removes it) in the photo's sidecar. A new
// sidecar is made from the template; an existing one is edited in place and replaced
// atomically, keeping its encoding, line ends, permissions and owner. A sidecar that is a
// link, has other names, is read-only, cannot be read or cannot be edited safely is left
// byte for byte as it is and the write fails. On failure `error` receives a sentence for
// the user.
bool write(int tag, const std::optional<QString>& label, const QString& photoPath,
           QString* error = nullptr);

// Queues a write on the sidecar queue and returns at once. The label is the tag colour's
// name from the settings, looked up now. Errors are ignored.
void writeAsync(int tag, const QString& photoPath);
// The same with a label chosen by the caller.
void writeAsync(int tag, const std::optional<QString>& label, const QString& photoPath);

// One sidecar write of a tagging.
struct TagWrite {
    QString photoPath;
    int tag = 0;
    std::optional<QString> label;
};
// A write that was refused, and what the photo's sidecar says instead.
struct Refusal {
    QString photoPath;
    QString sidecarName;  // "IMG_0007.xmp"
    // What stopped the write, said of the sidecar: "IMG_0007.xmp is read-only".
    QString reason;
    // The tag the photo has on disk still, as reading its folder again gives it.
    int tagOnDisk = 0;
};
// Queues the writes of one tagging on the sidecar queue, in order, and returns at once.
// After the last of them `done` receives the refused ones (none when every write reached
// its file) on the main thread, once; dropped when `receiver` has gone by then. `labels`
// reads the tags the refused sidecars hold. Call on the main thread.
void writeAll(std::vector<TagWrite> writes, LabelMap labels, QObject* receiver,
              std::function<void(std::vector<Refusal> refused)> done);
// Blocks until every queued write has reached its file. Called when the application quits
// (and also hooked to the application's aboutToQuit on first use).
void drain();

}  // namespace XmpStore
