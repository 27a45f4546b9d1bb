#include "fileops/RenamePlan.h"
#include "fileops/RenameTemplate.h"
#include "formats/MediaKind.h"
#include "library/XmpStore.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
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
// The photos that share one tag file: those of one folder and one exact base name.
QString tagFileKey(const PhotoItem& p) { return folderOf(p.path) + u'/' + p.baseName(); }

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
};

// A photo file of the folder as the folder listing makes it: a regular file (not a link)
// of a media kind; none for anything else.
PhotoRef photoAt(const QString& path) {
    const auto kind = Formats::kind(FileNames::extension(FileNames::lastComponent(path)));
    const QFileInfo info(path);
    if (!kind || info.isSymLink() || !info.isFile()) return nullptr;
    return makePhoto(path, *kind, info.size(), double(info.lastModified().toMSecsSinceEpoch()) / 1000.0);
}

// The selection with the partners that share a tag file with its photos, each partner
// right after the first selected photo of its name. A RAW and its JPEG keep one name and
// their tag file goes with them, so renaming one half renames the other as well: neither
// is ever left without the tag it has.
template <class Folders>
std::vector<PhotoRef> withPartners(const std::vector<PhotoRef>& selected, Folders& folder) {
    QSet<QString> inPlan;
    for (const PhotoRef& p : selected) inPlan.insert(QDir::cleanPath(p->path));
    std::vector<PhotoRef> photos;
    QSet<QString> keysDone;
    for (const PhotoRef& p : selected) {
        photos.push_back(p);
        if (keysDone.contains(tagFileKey(*p))) continue;
        keysDone.insert(tagFileKey(*p));
        const QString dir = folderOf(p->path);
        for (const QString& name : folder(dir).byBase.value(p->baseName())) {
            const QString path = joined(dir, name);
            if (inPlan.contains(path)) continue;
            if (PhotoRef partner = photoAt(path)) {
                inPlan.insert(path);
                photos.push_back(std::move(partner));
            }
        }
    }
    return photos;
}
}  // namespace

RenamePlan RenamePlan::make(const std::vector<PhotoRef>& selected, const QString& templ,
                            const QString& sequenceText) {
    RenamePlan plan;
    const auto seq = RenameTemplate::sequence(sequenceText);
    if (RenameTemplate::usesSequence(templ) && !seq)
        plan.problem = QStringLiteral("Set where the sequence starts, with digits, like 0001 or abc001");

    std::map<QString, FolderView> folders;
    auto folder = [&](const QString& path) -> const FolderView& {
        auto it = folders.find(path);
        if (it == folders.end()) it = folders.emplace(path, FolderView(path)).first;
        return it->second;
    };
    const std::vector<PhotoRef> photos = withPartners(selected, folder);

    QHash<QString, qint64> shotNumbers;
    for (const PhotoRef& p : photos)
        if (!shotNumbers.contains(shotKey(*p))) shotNumbers.insert(shotKey(*p), shotNumbers.size());

    QHash<QString, QString> newBases;  // tag file key -> rendered base name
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
            newBases.insert(tagFileKey(*p), rendered);
        } catch (const RenameProblem& e) {
            if (!plan.problem) plan.problem = e.message;
        }
        plan.entries.push_back(std::move(entry));
    }
    if (plan.problem) return plan;

    QHash<QString, int> clashCount;
    auto clashKey = [](const Entry& e) { return (folderOf(e.item->path) + u'/' + e.newName).toLower(); };
    for (const Entry& e : plan.entries) ++clashCount[clashKey(e)];

    // What each set of photos sharing a tag file does with it, decided at its first renamed
    // photo. Every photo of such a set is in the plan (see withPartners), so the tag file
    // moves with all of them; a set without one must not arrive at another's tag file.
    struct TagPlan {
        size_t entry;                 // the first renamed photo of the set
        QString newName;              // the name the set's tag file has afterwards
        std::optional<FileMove> move;  // the tag file's move, when it has one and its name changes
    };
    std::vector<TagPlan> tagPlans;
    QSet<QString> tagKeysDone;
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        const Entry& e = plan.entries[i];
        const QString key = tagFileKey(*e.item);
        if (e.newName == e.item->name || unusable.contains(e.item.get()) || tagKeysDone.contains(key))
            continue;
        tagKeysDone.insert(key);
        const QString dir = folderOf(e.item->path);
        const QString newTag = newBases.value(key) + QStringLiteral(".xmp");
        TagPlan tag{i, newTag, std::nullopt};
        if (const auto existing = XmpStore::existingSidecar(e.item->path)) {
            if (FileNames::lastComponent(*existing) == newTag) continue;
            tag.move = FileMove{*existing, joined(dir, newTag)};
        }
        tagPlans.push_back(std::move(tag));
    }

    // Names that stay in each folder: everything but the planned photos and moving tag files.
    QSet<QString> leaving;
    for (const Entry& e : plan.entries) leaving.insert(QDir::cleanPath(e.item->path).toLower());
    QSet<QString> tagTargets;
    for (const TagPlan& t : tagPlans)
        if (t.move) {
            leaving.insert(QDir::cleanPath(t.move->from).toLower());
            tagTargets.insert(t.move->to.toLower());
        }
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

    QSet<QString> tagTargetsSeen;
    auto tag = tagPlans.begin();
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        Entry& e = plan.entries[i];
        if (e.newName == e.item->name || unusable.contains(e.item.get())) continue;
        const QString dir = folderOf(e.item->path);
        plan.moves.push_back({e.item->path, joined(dir, e.newName)});
        if (tag == tagPlans.end() || tag->entry != i) continue;
        const QString target = joined(dir, tag->newName).toLower();
        if (stayingIn(dir).contains(tag->newName.toLower()))
            e.problem = QStringLiteral("A tag file called %1 is already in the folder").arg(tag->newName);
        else if (!tag->move && tagTargets.contains(target))
            e.problem = QStringLiteral("Another photo’s tag file would become %1 and give this photo its tag")
                            .arg(tag->newName);
        // Two shots whose photos differ in extension can still send their tag files to one name.
        else if (tag->move && tagTargetsSeen.contains(target))
            e.problem = QStringLiteral("Another photo’s tag file would be called %1 too").arg(tag->newName);
        if (tag->move) {
            tagTargetsSeen.insert(target);
            plan.moves.push_back(*tag->move);
        }
        ++tag;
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
