/*
 * Checks an import's paths and folder name against the rules and answers with a sentence for the
 * user, or with nothing. problems() takes a plan's targets in turn and asks destinationProblem()
 * about each. That in turn rests on within(), which compares what resolvedPath() returns and then
 * where both paths lie on their file systems. No state is kept between calls, so an answer holds
 * only for the links and mounts found at that moment.
 */
#include "import/ImportSafety.h"
#include "import/Cards.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include <QDir>
#include <QFileInfo>

namespace ImportSafety {
namespace {
QString roleName(Role role) { return role == Role::main ? QStringLiteral("main") : QStringLiteral("backup"); }

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Both paths must already be clean. The added slash keeps "/a/bc" from counting as below "/a/b";
// "/" is tested apart because adding a slash to it would give "//", which no clean path starts
// with.
bool below(const QString& path, const QString& folder) {
    return path == folder || folder == QLatin1String("/") || path.startsWith(folder + u'/');
}
}  // namespace

QString trimmedName(const QString& text) {
    // `end` is one past the last character kept: "  a b " gives start 2 and end 5, so "a b". Blank
    // text ends with both equal and gives an empty name.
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
    // The anchor has to be a leading part of `clean`. The rest begins with a slash except after
    // "/", so one is put in regardless and cleanPath folds a double one.
    const QString rest = clean.mid(anchor.size());
    return QDir::cleanPath(resolved + u'/' + rest);
}

bool sameFolder(const QString& a, const QString& b) {
    // A bind mount shows one folder at two places.
    return resolvedPath(a) == resolvedPath(b) || sameFile(a, b);
}

bool within(const QString& path, const QString& folder) {
    const QString p = resolvedPath(path), f = resolvedPath(folder);
    if (below(p, f)) return true;
    // A bind mount shows a folder at a second place, where its path tells nothing: where
    // both lie on their file systems does.
    const auto pp = Volumes::placeOf(p), fp = Volumes::placeOf(f);
    // Paths inside a file system compare only on the same device, since two drives may both hold
    // "/DCIM". If either place is unknown the answer is no.
    return pp && fp && pp->major == fp->major && pp->minor == fp->minor && below(pp->path, fp->path);
}

std::optional<QString> destinationProblem(Role role, const QString& base,
                                          const std::optional<ImportSource>& source,
                                          const QString& folderName) {
    const QString who = roleName(role);
    if (Cards::isOnCard(existingAncestor(base)))
        return QStringLiteral("The %1 copy can’t go on a card. Choose a folder on your computer or another drive.").arg(who);
    if (source && within(base, source->root))
        return QStringLiteral("The %1 copy can’t go inside the folder you’re importing from. Choose a folder somewhere else.").arg(who);
    // Only the import's own folder is written to: the source may sit beside it. Where that
    // folder leads counts as much as the base, since a link or a mount of its name may lead
    // anywhere.
    const bool named = folderNameAcceptable(folderName);
    // An unacceptable name is not followed, as ".." would lead out of the base; the base stands in
    // for the folder, and problems() reports the name itself.
    const QString folder = named ? base + u'/' + folderName : base;
    if (source && within(source->root, folder))
        return QStringLiteral("The folder you’re importing from is inside the %1 copy’s folder. Choose another place for the %1 copy.").arg(who);
    if (!named) return std::nullopt;
    const QString leads = QStringLiteral("The folder “%1” in the %2 copy’s folder leads %3. Choose another name, or another place for the %2 copy.");
    if (source && within(folder, source->root))
        return leads.arg(folderName, who, QStringLiteral("into the folder you’re importing from"));
    if (Cards::isOnCard(existingAncestor(folder))) return leads.arg(folderName, who, QStringLiteral("onto a card"));
    return std::nullopt;
}

QStringList problems(const ImportPlan& plan) {
    QStringList out;
    if (!folderNameAcceptable(plan.folderName)) out << QString::fromUtf8(folderNameProblem);
    for (std::size_t k = 0; k < plan.targets.size(); ++k) {
        const Role role = k == 0 ? Role::main : Role::backup;
        if (auto p = destinationProblem(role, plan.targets[k].base, plan.source, plan.folderName)) out << *p;
    }
    // Starts at the second target, so a plan with one target or none compares nothing.
    for (std::size_t k = 1; k < plan.targets.size(); ++k)
        if (sameFolder(plan.targets[0].base, plan.targets[k].base)) out << QString::fromUtf8(sameFolderProblem);
    return out;
}
}  // namespace ImportSafety
