#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The folders inside a folder, as a folder tree shows them.
namespace Subfolders {
// The folders directly in `folder`, as paths: links to folders count; hidden ones (a name
// starting with ".") and names that are not valid UTF-8 are left out. Sorted by name as the
// file manager sorts (case ignored, runs of digits by value), ties kept in listing order.
// Empty when the folder cannot be listed. A folder on a camera card keeps its access time.
// Blocks on the file system, however slow: never on the main thread.
QStringList list(const QString& folder);

// Lists `folder` on a background thread and hands the result to `done` on the main thread,
// unless `receiver` has gone by then. Call on the main thread. A folder already being
// listed is not listed again meanwhile: the request joins the one under way, so a folder
// that never answers (a dead network mount) holds one thread, however often it is asked for.
void listInBackground(const QString& folder, QObject* receiver, std::function<void(const QStringList&)> done);
}  // namespace Subfolders
