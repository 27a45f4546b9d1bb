#include "import/CardScanner.h"
#include "formats/MediaKind.h"
#include "library/ShownName.h"
#include "library/Sorter.h"
#include "platform/SafeFiles.h"
#include <QDir>
#include <QFileInfo>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace CardScanner {
const QSet<QString>& systemFolders() {
    static const QSet<QString> names = {".Spotlight-V100", ".fseventsd", ".Trashes", ".TemporaryItems",
                                        ".DocumentRevisions-V100", "System Volume Information",
                                        "$RECYCLE.BIN", "LOST.DIR"};
    return names;
}

const QSet<QString>& extraMedia() {
    static const QSet<QString> ext = {"hif", "crm", "mxf", "mts", "m2ts", "wav", "xmp"};
    return ext;
}

namespace {
struct Walk {
    QString givenRoot;  // paths of the files found are below the root as it was given
    bool dcim = false;
    std::vector<SourceFile> files;
    QStringList entryProblems;    // in listing order
    QStringList listingProblems;  // folders that could not be listed

    bool takes(const QString& relative, const QString& name) const {
        if (!dcim || relative.toUpper().startsWith(QLatin1String("DCIM/"))) return true;
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString ext = dot > 0 ? name.mid(dot + 1).toLower() : QString();
        if (ext.isEmpty()) return false;
        // The browser's own format table, so every photo taken is one it shows.
        return Formats::kind(ext).has_value() || extraMedia().contains(ext);
    }

    // `prefix` is the relative folder as text, `rawPrefix` as the listing gave its bytes.
    void list(int dirfd, const QString& prefix, const QByteArray& rawPrefix) {
        DIR* dir = ::fdopendir(dirfd);
        if (!dir) {
            ::close(dirfd);
            return;
        }
        while (dirent* entry = ::readdir(dir)) {
            const QByteArray raw(entry->d_name);
            if (raw == "." || raw == "..") continue;
            const QString name = QString::fromUtf8(raw);
            const bool hidden = raw.startsWith('.');
            struct stat st;
            if (::fstatat(dirfd, raw.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (!hidden) entryProblems << QStringLiteral("Couldn't read %1 on the card").arg(ShownName::of(raw));
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                if (hidden || systemFolders().contains(name)) continue;
                const int sub = SafeFiles::openUntouched(dirfd, raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
                if (sub < 0) {
                    listingProblems << QStringLiteral("Couldn't read %1 on the card: %2")
                                           .arg(ShownName::of(raw), SafeFiles::errorText(errno));
                    continue;
                }
                list(sub, prefix + name + u'/', rawPrefix + raw + '/');
                continue;
            }
            if (hidden || !S_ISREG(st.st_mode)) continue;
            const QString relative = prefix + name;
            if (!takes(relative, name)) continue;
            SourceFile f;
            // A path that is not UTF-8 (the name or a folder above it) cannot be named
            // again as text: the file is kept, counted and reported, but given no path.
            const QByteArray rawRelative = rawPrefix + raw;
            if (relative.toUtf8() != rawRelative) f.unreadableRelative = rawRelative;
            else f.path = givenRoot + u'/' + relative;
            f.relative = relative;
            f.size = st.st_size;
            f.modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
            files.push_back(std::move(f));
        }
        ::closedir(dir);
    }
};
}  // namespace

ScanResult scan(const ImportSource& source) {
    ScanResult result;
    const QString resolved = QFileInfo(source.root).canonicalFilePath();
    // Listing a folder updates its access time, a write to the card, unless asked not to.
    const int rootfd = resolved.isEmpty()
                           ? -1
                           : SafeFiles::openUntouched(AT_FDCWD, resolved.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    if (rootfd < 0) {
        result.problems << QStringLiteral("Couldn't read %1").arg(source.name);
        return result;
    }
    Walk walk;
    walk.givenRoot = QDir::cleanPath(source.root);
    if (walk.givenRoot == QLatin1String("/")) walk.givenRoot.clear();
    struct stat st;
    walk.dcim = ::fstatat(rootfd, "DCIM", &st, AT_SYMLINK_NOFOLLOW) == 0;
    walk.list(rootfd, QString(), QByteArray());
    result.files = std::move(walk.files);
    result.problems = walk.entryProblems + walk.listingProblems;
    std::stable_sort(result.files.begin(), result.files.end(), [](const SourceFile& a, const SourceFile& b) {
        return naturalCompare(a.relative, b.relative) < 0;
    });
    return result;
}
}  // namespace CardScanner
