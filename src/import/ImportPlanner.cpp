/*
 * Works out, without writing anything, which card files each destination still lacks and what
 * names they get there. For each destination, plan() reads the import record, lists the folder,
 * separates the files already present from those to copy, and hands the latter to nameGroups(),
 * which gives out names and adds up bytes. Names are compared lower-cased, so the result also
 * holds on a drive that ignores letter case. Hashes of card files are shared between destinations,
 * while present files and taken names are worked out afresh. spaceProblems() needs the finished
 * plan, since it starts from those byte totals.
 */
#include "import/ImportPlanner.h"
#include "import/FileHasher.h"
#include "import/ImportRecord.h"
#include "library/ByteCount.h"
#include "library/PhotoItem.h"
#include "library/ShownName.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include <QDir>
#include <QFileInfo>
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <limits>
#include <memory>

namespace ImportPlanner {
namespace {
// Lower-cased entry name -> its path; hidden entries included. Later duplicates win.
QHash<QString, QString> listFolder(const QString& folder) {
    // A folder that can't be opened, such as one not created yet, gives an empty list, so its
    // names all count as free. The value keeps the path as spelled on disk, because the
    // lower-cased key couldn't open the entry on a case-sensitive file system.
    QHash<QString, QString> names;
    DIR* dir = ::opendir(folder.toUtf8().constData());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        if (raw == "." || raw == "..") continue;
        const QString name = QString::fromUtf8(raw);
        names.insert(name.toLower(), folder + u'/' + name);
    }
    ::closedir(dir);
    return names;
}

// The size of a regular file; -1 for anything else. A symbolic link is never followed:
// one pointing at the card's own file is no copy of it, and the photo would be lost
// with the card.
std::int64_t regularSize(const QString& path) {
    struct stat st;
    if (::lstat(path.toUtf8().constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return std::int64_t(st.st_size);
}

QString groupKey(const SourceFile& f) {
    const qsizetype slash = f.relative.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : f.relative.left(slash);
    return folder.toLower() + u'/' + FileNames::baseName(f.name()).toLower();
}

// The number goes before the last dot to keep the extension: IMG_1.JPG with 2 becomes IMG_1-2.JPG.
// A name without a dot gets it at the end.
QString numbered(const QString& name, int n) {
    if (n == 1) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return name + u'-' + QString::number(n);
    return name.left(dot) + u'-' + QString::number(n) + name.mid(dot);
}

// Hashes shared by all destinations of one plan, so a card file is read at most once.
struct Hashing {
    std::unique_ptr<AlignedBuffer> buffer;
    QHash<int, QString> card;

    // None when the file can't be read. plan() takes that as no proof of a copy, so the file is
    // copied rather than skipped.
    std::optional<QString> of(const QString& path) {
        if (!buffer) buffer = std::make_unique<AlignedBuffer>(1 << 20);
        try {
            return FileHasher::sha256AndSize(path, *buffer).sha256;
        } catch (const ImportFailure&) {
            return std::nullopt;
        }
    }
    // Only successes are kept, so a card file that failed to read is tried again if the next
    // destination needs its hash.
    std::optional<QString> ofCard(int i, const SourceFile& f) {
        if (const auto it = card.constFind(i); it != card.constEnd()) return *it;
        const auto h = of(f.path);
        if (h) card.insert(i, *h);
        return h;
    }
};

// "A", "A and B", "A, B and C".
QString listed(const QStringList& names) {
    if (names.size() < 2) return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// When names in the group differ only in letter case (IMG_0001.JPG and IMG_0001.jpg,
// which a card folder on a case-sensitive file system can hold), leaves the whole group
// out with that reason and returns true.
bool leaveOutCaseClashes(ImportTarget& t, const std::vector<SourceFile>& files, const std::vector<int>& members) {
    // With IMG_1.JPG, IMG_1.jpg and IMG_1.CR3 in one group, the first two share the key
    // "img_1.jpg" and clash, while the CR3 is alone under its own key.
    QHash<QString, QStringList> byLower;  // lower-cased name -> the names as on the card
    for (int i : members) byLower[files[i].name().toLower()] << files[i].name();
    QStringList clashing;
    for (int i : members)
        if (byLower.value(files[i].name().toLower()).size() > 1) clashing << ShownName::of(files[i].name());
    if (clashing.isEmpty()) return false;
    // In that example each JPG gets a reason naming the other one. The CR3 has no others to name,
    // so its reason names both clashing files.
    for (int i : members) {
        const QString own = files[i].name();
        QStringList others;
        for (const QString& n : byLower.value(own.toLower()))
            if (n != own) others << ShownName::of(n);
        t.unnamed.insert(i, {LeftOut::letterCase,
                             others.isEmpty()
                                 ? QStringLiteral("not copied (it goes with %1, whose names differ only in letter case)").arg(listed(clashing))
                                 : QStringLiteral("not copied (its name differs from %1 only in letter case)").arg(listed(others))});
    }
    return true;
}

// Finds one number that suits the whole group, so a RAW file and its JPEG keep matching names.
// With an IMG_1.JPG already in the folder, a new IMG_1.CR3 and IMG_1.JPG fail at 1 and become
// IMG_1-2.CR3 and IMG_1-2.JPG. `taken` must hold lower-cased names; it is this call's own copy and
// grows with each group named.
void nameGroups(ImportTarget& t, const std::vector<SourceFile>& files, const std::vector<int>& toCopy,
                QSet<QString> taken) {
    // The vector keeps the groups in the order of their first file, so the same input gives the
    // same names; the hash only finds a group's place in it.
    std::vector<std::pair<QString, std::vector<int>>> groups;
    QHash<QString, std::size_t> position;
    for (int i : toCopy) {
        const QString key = groupKey(files[i]);
        auto it = position.constFind(key);
        if (it == position.constEnd()) {
            position.insert(key, groups.size());
            groups.push_back({key, {i}});
        } else {
            groups[*it].second.push_back(i);
        }
    }
    for (const auto& [key, members] : groups) {
        // No suffix can tell such names apart: the folder could not hold them side by side.
        if (leaveOutCaseClashes(t, files, members)) continue;
        bool named = false;
        for (int n = 1; n <= 9999 && !named; ++n) {
            QStringList candidates;
            // Names of this attempt only. They join `taken` once the whole group fits, so a failed
            // attempt reserves nothing.
            QSet<QString> lower;
            bool free = true;
            for (int i : members) {
                const QString c = numbered(files[i].name(), n);
                const QString l = c.toLower();
                if (lower.contains(l) || taken.contains(l)) {
                    free = false;
                    break;
                }
                lower.insert(l);
                candidates << c;
            }
            if (!free) continue;
            for (std::size_t m = 0; m < members.size(); ++m) {
                t.names.insert(members[m], candidates[qsizetype(m)]);
                // Counted only for files that got a name, so those left out claim no room in
                // spaceProblems().
                t.bytes += files[members[m]].size;
            }
            taken.unite(lower);
            if (n >= 2) t.renamed += int(members.size());
            named = true;
        }
        if (!named)
            for (int i : members)
                t.unnamed.insert(i, {LeftOut::noFreeName, QStringLiteral("not copied (no free name for it in the import folder)")});
    }
}
}  // namespace

ImportPlan plan(const ImportSource& source, const ScanResult& scan, const QString& folderName,
                const QStringList& bases) {
    ImportPlan p;
    p.source = source;
    p.files = scan.files;
    p.problems = scan.problems;
    p.folderName = folderName;
    Hashing hashing;
    for (const QString& base : bases) {
        ImportTarget t;
        t.base = base;
        t.folder = QDir::cleanPath(base + u'/' + folderName);
        QSet<QString> recorded;
        for (const ImportRecordLine& line : ImportRecord::read(t.folder + u'/' + QLatin1String(importRecordName))) {
            recorded.insert(line.k);
            // A source with a volume UUID is matched by that alone, so another card of the same
            // name doesn't count. p.lastImport ends up as the latest time found in any
            // destination's record.
            const bool belongs = source.volumeID ? line.v == source.volumeID : line.c == source.name;
            if (belongs && (!p.lastImport || line.t > *p.lastImport)) p.lastImport = line.t;
        }
        const QHash<QString, QString> existing = listFolder(t.folder);
        std::vector<int> toCopy;
        for (int i = 0; i < int(p.files.size()); ++i) {
            const SourceFile& f = p.files[i];
            if (f.nameUnreadable()) continue;  // no name to copy it by: neither present nor named
            // The record alone decides here: a file imported earlier counts as present even if its
            // copy has since been renamed or removed.
            if (recorded.contains(f.key())) {
                t.present.insert(i);
                continue;
            }
            const auto entry = existing.constFind(f.name().toLower());
            // The card's own file, met through a link, a mount or a hard link, is no copy of it.
            if (entry != existing.constEnd() && regularSize(*entry) == f.size && !sameFile(*entry, f.path)) {
                // Hashing is slow, so it comes after the name and size checks, and the folder's
                // entry is read only if the card file could be. When the hashes differ or one is
                // lacking, the file goes on to be copied, under a numbered name since its own is
                // taken.
                const auto cardHash = hashing.ofCard(i, f);
                const auto entryHash = cardHash ? hashing.of(*entry) : std::nullopt;
                if (cardHash && entryHash && *cardHash == *entryHash) {
                    t.present.insert(i);
                    continue;
                }
            }
            toCopy.push_back(i);
        }
        // Each entry blocks its name, be it a folder, a link or a hidden file.
        QSet<QString> taken;
        for (auto it = existing.constBegin(); it != existing.constEnd(); ++it) taken.insert(it.key());
        nameGroups(t, p.files, toCopy, taken);
        p.targets.push_back(std::move(t));
    }
    p.oneDrive = p.targets.size() >= 2 && onOneDrive(p.targets[0].folder, p.targets[1].folder);
    return p;
}

// Needs are added up per drive, not per destination: two folders on one drive that take 3 GB each
// need 6 GB there, plus the margin. Destinations that get no bytes are passed over.
QStringList spaceProblems(const ImportPlan& plan, std::int64_t margin) {
    struct Drive {
        QString id, name;
        std::int64_t needs = 0, free = 0;
    };
    std::vector<Drive> drives;
    for (const ImportTarget& t : plan.targets) {
        if (t.bytes <= 0) continue;
        // The import folder may not exist yet, so volume and free space are asked of an ancestor
        // that does.
        const QString anchor = existingAncestor(t.folder);
        const auto volume = Volumes::holding(anchor);
        const QString id = driveOf(t.folder);
        auto d = std::find_if(drives.begin(), drives.end(), [&](const Drive& x) { return x.id == id; });
        if (d == drives.end()) {
            drives.push_back({id, QString(), 0, 0});
            // push_back may move the elements, so the iterator is taken anew.
            d = drives.end() - 1;
        }
        d->needs += t.bytes;
        // Set, not added, because destinations on one drive share its free space. Unknown free
        // space counts as 0 and so gets reported.
        d->free = Volumes::freeBytes(anchor).value_or(0);
        d->name = volume && !volume->name.isEmpty() ? volume->name : QFileInfo(anchor).fileName();
    }
    QStringList problems;
    for (const Drive& d : drives) {
        // The first test keeps d.needs + margin in the second from overflowing; it relies on a
        // margin that isn't negative.
        const bool short_ = d.needs > std::numeric_limits<std::int64_t>::max() - margin ||
                            d.free < d.needs + margin;
        if (short_)
            problems << QStringLiteral("Not enough room on %1: it needs %2 and has %3 free")
                            .arg(d.name, ByteCount::file(d.needs), ByteCount::file(d.free));
    }
    return problems;
}
}  // namespace ImportPlanner
