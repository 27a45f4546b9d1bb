#include "fileops/RenamePlan.h"
#include "fileops/RenameTemplate.h"
#include "formats/MediaKind.h"
#include "library/XmpStore.h"
#include <QDir>
#include <QHash>
#include <QSet>

namespace {
QString folderOf(const QString& path) {
    return QDir::cleanPath(path.left(path.lastIndexOf(u'/') + 1));
}
QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
QString shotKey(const PhotoItem& p) { return folderOf(p.path) + u'/' + p.baseName().toLower(); }

bool hasControlCharacter(const QString& s) {
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

std::optional<QString> nameProblem(const QString& rendered) {
    QString trimmed = rendered;
    while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
        trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
        trimmed.chop(1);
    if (trimmed.isEmpty()) return QStringLiteral("The new name is empty");
    if (rendered.contains(u'/') || rendered.contains(u':'))
        return QStringLiteral("Names can’t contain / or :");
    // A line break or a NUL in a file name is never what the user meant, and a NUL
    // would cut the path short.
    if (hasControlCharacter(rendered))
        return QStringLiteral("Names can’t contain line breaks or other control characters");
    if (rendered.startsWith(u'.'))
        return QStringLiteral("Names can’t start with a dot (the computer hides those files)");
    return std::nullopt;
}

// One folder as the plan sees it, listed once, only when needed.
struct FolderView {
    QStringList names;  // every entry, hidden ones included, in listing order
    QHash<QString, QStringList> byBase;  // exact base name -> entries

    explicit FolderView(const QString& folder) {
        names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot,
                                       QDir::Unsorted);
        for (const QString& n : names) byBase[FileNames::baseName(n)] << n;
    }
    // Media files of an exact base name, by name.
    QStringList media(const QString& base) const {
        QStringList out;
        for (const QString& n : byBase.value(base))
            if (Formats::kind(FileNames::extension(n))) out << n;
        return out;
    }
};
}  // namespace

RenamePlan RenamePlan::make(const std::vector<PhotoRef>& photos, const QString& templ,
                            const QString& sequenceText) {
    RenamePlan plan;
    const auto seq = RenameTemplate::sequence(sequenceText);
    if (RenameTemplate::usesSequence(templ) && !seq)
        plan.problem = QStringLiteral("Set where the sequence starts, with digits, like 0001 or abc001");

    QHash<QString, qint64> shotNumbers;
    for (const PhotoRef& p : photos)
        if (!shotNumbers.contains(shotKey(*p))) shotNumbers.insert(shotKey(*p), shotNumbers.size());

    QHash<QString, QString> newBases;  // shot key -> rendered base name
    // Entries whose new name is no file name at all ("a/b", a line break): they get no move,
    // so a refused name can never be taken for a path.
    QSet<const PhotoItem*> unusable;
    for (const PhotoRef& p : photos) {
        Entry entry{p, p->name, std::nullopt};
        try {
            const QString rendered =
                RenameTemplate::render(templ, p->baseName(), shotNumbers.value(shotKey(*p)), seq);
            entry.problem = nameProblem(rendered);
            const QString ext = FileNames::extension(p->name);
            entry.newName = ext.isEmpty() ? rendered : rendered + u'.' + ext;
            if (entry.newName.toUtf8().size() > 255) entry.problem = QStringLiteral("That name is too long");
            if (entry.problem) unusable.insert(p.get());
            newBases.insert(shotKey(*p), rendered);
        } catch (const RenameProblem& e) {
            if (!plan.problem) plan.problem = e.message;
        }
        plan.entries.push_back(std::move(entry));
    }
    if (plan.problem) return plan;

    QHash<QString, int> clashCount;
    auto clashKey = [](const Entry& e) { return (folderOf(e.item->path) + u'/' + e.newName).toLower(); };
    for (const Entry& e : plan.entries) ++clashCount[clashKey(e)];

    std::map<QString, FolderView> folders;
    auto folder = [&](const QString& path) -> const FolderView& {
        auto it = folders.find(path);
        if (it == folders.end()) it = folders.emplace(path, FolderView(path)).first;
        return it->second;
    };

    // Which tag files move, and where. A tag file moves with the first renamed photo of its
    // shot, and only when no media file that uses it stays behind under its old name:
    // renaming one half of a pair leaves the shared tag file with the half that stays.
    QSet<QString> movedPhotos;
    for (const Entry& e : plan.entries)
        if (e.newName != e.item->name && !unusable.contains(e.item.get()))
            movedPhotos.insert(QDir::cleanPath(e.item->path));
    struct TagMove { size_t entry; FileMove move; };
    std::vector<TagMove> tagMoves;
    QSet<QString> shotsDone;
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        const Entry& e = plan.entries[i];
        const QString key = shotKey(*e.item);
        if (!movedPhotos.contains(QDir::cleanPath(e.item->path)) || shotsDone.contains(key)) continue;
        shotsDone.insert(key);
        const QString dir = folderOf(e.item->path);
        const FolderView& view = folder(dir);
        const QString base = e.item->baseName();
        const auto tag = XmpStore::existingSidecar(e.item->path);
        if (!tag) continue;
        bool partnerStays = false;
        for (const QString& m : view.media(base))
            if (!movedPhotos.contains(joined(dir, m))) partnerStays = true;
        const QString newTag = newBases.value(key) + QStringLiteral(".xmp");
        if (partnerStays || FileNames::lastComponent(*tag) == newTag) continue;
        tagMoves.push_back({i, {*tag, joined(dir, newTag)}});
    }

    // Names that stay in each folder: everything but the selected photos and moving tag files.
    QSet<QString> leaving;
    for (const Entry& e : plan.entries) leaving.insert(QDir::cleanPath(e.item->path).toLower());
    for (const TagMove& t : tagMoves) leaving.insert(QDir::cleanPath(t.move.from).toLower());
    std::map<QString, QSet<QString>> staying;
    auto stayingIn = [&](const QString& dir) -> const QSet<QString>& {
        auto it = staying.find(dir);
        if (it != staying.end()) return it->second;
        QSet<QString> names;
        for (const QString& n : folder(dir).names)
            if (!leaving.contains(joined(dir, n).toLower())) names.insert(n.toLower());
        return staying.emplace(dir, std::move(names)).first->second;
    };

    for (Entry& e : plan.entries) {
        if (e.problem) continue;
        if (clashCount.value(clashKey(e)) > 1)
            e.problem = QStringLiteral("Another photo would get this name too");
        else if (e.newName != e.item->name &&
                 stayingIn(folderOf(e.item->path)).contains(e.newName.toLower()))
            e.problem = QStringLiteral("A file called %1 is already in the folder").arg(e.newName);
    }

    QSet<QString> tagTargets;
    auto tagMove = tagMoves.begin();
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        Entry& e = plan.entries[i];
        if (e.newName == e.item->name || unusable.contains(e.item.get())) continue;
        plan.moves.push_back({e.item->path, joined(folderOf(e.item->path), e.newName)});
        if (tagMove == tagMoves.end() || tagMove->entry != i) continue;
        const QString newTagName = FileNames::lastComponent(tagMove->move.to);
        if (stayingIn(folderOf(e.item->path)).contains(newTagName.toLower()))
            e.problem = QStringLiteral("A tag file called %1 is already in the folder").arg(newTagName);
        // Two shots whose photos differ in extension can still send their tag files to one name.
        else if (tagTargets.contains(tagMove->move.to.toLower()))
            e.problem = QStringLiteral("Another photo’s tag file would be called %1 too").arg(newTagName);
        tagTargets.insert(tagMove->move.to.toLower());
        plan.moves.push_back(tagMove->move);
        ++tagMove;
    }
    return plan;
}

bool RenamePlan::canRename() const {
    if (problem || moves.empty()) return false;
    for (const Entry& e : entries)
        if (e.problem) return false;
    return true;
}

std::optional<QString> RenamePlan::firstProblem() const {
    if (problem) return problem;
    const Entry* first = nullptr;
    for (const Entry& e : entries)
        if (e.problem) {
            first = &e;
            break;
        }
    if (!first) return std::nullopt;
    int same = 0, other = 0;
    for (const Entry& e : entries) {
        if (!e.problem) continue;
        (e.newName.compare(first->newName, Qt::CaseInsensitive) == 0 ? same : other)++;
    }
    QString text;
    const QString& p = *first->problem;
    if (p == u"Another photo would get this name too") {
        text = same == 2 ? QStringLiteral("Two photos would both become %1").arg(first->newName)
                         : QStringLiteral("%1 photos would all become %2").arg(same).arg(first->newName);
    } else if (p.contains(first->newName)) {
        text = p;
    } else {
        text = first->newName + QStringLiteral(": ") + p.left(1).toLower() + p.mid(1);
    }
    if (other > 0) text += QStringLiteral(" (and %1 more in red)").arg(other);
    return text;
}
