/*
 * Turns a path into an import source: the card's own if the path is a mount's root and the card
 * lookup accepts it, otherwise a plain one.
 */
#include "import/ImportSources.h"
#include "import/Cards.h"
#include "platform/Volumes.h"
#include <QDir>
#include <QFileInfo>

namespace ImportSources {
ImportSource forFolder(const QString& path) {
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (const auto mount = Volumes::mountOf(folder); mount && mount->root == resolved)
        if (auto card = Cards::source(folder)) return *card;
    ImportSource plain;
    plain.root = folder;
    plain.name = QFileInfo(folder).fileName();
    // "/" has no last component, so the path itself becomes the name.
    if (plain.name.isEmpty()) plain.name = folder;
    return plain;
}
}  // namespace ImportSources
