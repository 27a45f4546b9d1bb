#pragma once
#include "import/ImportModel.h"
#include <QString>
#include <QStringList>
#include <optional>

// The rules no import may break, whoever starts it: a card is never written to, the
// copies never land inside the folder being imported from (nor that folder inside them),
// also where a link or a bind mount leads there, the folder name stays one plain folder,
// and main and backup are two folders. The ready screen shows them as blocking checks;
// the import run refuses to start a plan that breaks one, and the engine and the receipts
// ask again right before they write. The texts are whole sentences ready to show. Any
// thread; reads only the file system's names, the mount table and the card cache.
namespace ImportSafety {
enum class Role { main, backup };

// The folder field's text with spaces and tabs trimmed at both ends (not line ends).
QString trimmedName(const QString& text);
// False for an empty name, one containing "/" or ":", one beginning with "." (also "."
// and ".."), or one holding a line break or another control character.
bool folderNameAcceptable(const QString& name);
inline const char* const folderNameProblem = "Give the folder a name (without / or :)";

// The path with every link and "." or ".." resolved, also where its end does not exist
// yet: the nearest existing folder resolved, the rest added as written.
QString resolvedPath(const QString& path);
// The two paths name one folder: equal once resolved, or the same file on disk.
bool sameFolder(const QString& a, const QString& b);
// `path` is `folder` or lies below it, once both are resolved; also where a bind mount
// shows one of them at a second place.
bool within(const QString& path, const QString& folder);

// What stops a destination (its base folder) from taking an import of `source` into a
// folder called `folderName`: a camera card, or a folder that holds or lies in the source,
// whether the base is one or the import folder leads into one (a link or a mount of that
// name). None when it may.
std::optional<QString> destinationProblem(Role role, const QString& base,
                                          const std::optional<ImportSource>& source,
                                          const QString& folderName);
inline const char* const sameFolderProblem =
    "The main and backup copies are set to the same folder. Choose a different one for the backup.";

// Every rule the plan breaks, in the order above; empty when it may run.
QStringList problems(const ImportPlan& plan);
}  // namespace ImportSafety
