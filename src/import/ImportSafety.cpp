#include "import/ImportSafety.h"
#include "import/Cards.h"
#include "platform/Paths.h"
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace ImportSafety {
namespace {
QString roleName(Role role) { return role == Role::main ? QStringLiteral("main") : QStringLiteral("backup"); }

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

std::optional<std::pair<dev_t, ino_t>> fileId(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}
}  // namespace

QString trimmedName(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

bool folderNameAcceptable(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'.')) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

QString resolvedPath(const QString& path) {
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    const QString anchor = existingAncestor(clean);
    QString resolved = QFileInfo(anchor).canonicalFilePath();
    if (resolved.isEmpty()) resolved = anchor;  // a dangling link stays as written
    const QString rest = clean.mid(anchor.size());
    return QDir::cleanPath(resolved + u'/' + rest);
}

bool sameFolder(const QString& a, const QString& b) {
    if (resolvedPath(a) == resolvedPath(b)) return true;
    // A bind mount shows one folder at two places.
    const auto ia = fileId(a), ib = fileId(b);
    return ia && ib && *ia == *ib;
}

bool within(const QString& path, const QString& folder) {
    const QString p = resolvedPath(path), f = resolvedPath(folder);
    return p == f || f == QLatin1String("/") || p.startsWith(f + u'/');
}

std::optional<QString> destinationProblem(Role role, const QString& base,
                                          const std::optional<ImportSource>& source,
                                          const QString& folderName) {
    const QString who = roleName(role);
    if (Cards::isOnCard(existingAncestor(base)))
        return QStringLiteral("The %1 copy can’t go on a card. Choose a folder on your computer or another drive.").arg(who);
    if (!source) return std::nullopt;
    if (within(base, source->root))
        return QStringLiteral("The %1 copy can’t go inside the folder you’re importing from. Choose a folder somewhere else.").arg(who);
    // Only the import's own folder is written to: the source may sit beside it.
    const QString folder = folderNameAcceptable(folderName) ? base + u'/' + folderName : base;
    if (within(source->root, folder))
        return QStringLiteral("The folder you’re importing from is inside the %1 copy’s folder. Choose another place for the %1 copy.").arg(who);
    return std::nullopt;
}

QStringList problems(const ImportPlan& plan) {
    QStringList out;
    if (!folderNameAcceptable(plan.folderName)) out << QString::fromUtf8(kFolderNameProblem);
    for (std::size_t k = 0; k < plan.targets.size(); ++k) {
        const Role role = k == 0 ? Role::main : Role::backup;
        if (auto p = destinationProblem(role, plan.targets[k].base, plan.source, plan.folderName)) out << *p;
    }
    for (std::size_t k = 1; k < plan.targets.size(); ++k)
        if (sameFolder(plan.targets[0].base, plan.targets[k].base)) out << QString::fromUtf8(kSameFolderProblem);
    return out;
}
}  // namespace ImportSafety
