#include "formats/FileNames.h"

namespace FileNames {
QString lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString extension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    if (dot <= 0) return QString();
    return name.mid(dot + 1);
}

QString baseName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return name;
    return name.left(dot);
}
}  // namespace FileNames
