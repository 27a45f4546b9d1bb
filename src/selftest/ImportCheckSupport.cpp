/*
 * Gives the import checks their evidence: texts describing a folder tree, file hashes, repeatable
 * test content and comparisons between a plan, its result and the disk. snapshot opens the root
 * and passes it to collect, which goes down through eachEntry, and each open folder is handed on
 * along with the duty to close it. Folders are opened so that looking at them leaves their access
 * times alone, because those times are part of what is compared. The comparisons go back to the
 * files on disk and don't rely on the import's own report alone.
 */
#include "import/CardScanner.h"
#include "import/FileHasher.h"
#include "platform/SafeFiles.h"
#include "selftest/ImportChecks.h"
#include <QDir>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace ImportChecks {
namespace {
// Writes the fewest digits that still give back the same double, so two times have the same text
// only when they are equal. A whole number gets ".0": 1795000007 becomes "1795000007.0".
QString shortestSeconds(double seconds) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(buf, end - buf);
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

// The access time exactly, or "?" where the snapshot could not have read the item without
// changing it (only the owner or a privileged process may leave it alone).
QString accessed(const struct stat& st, int openedFd) {
    const bool quiet = openedFd >= 0 && (::fcntl(openedFd, F_GETFL) & O_NOATIME) != 0;
    if (!quiet) return QStringLiteral("?");
    // Nanoseconds are padded to nine digits, so 5 s and 42 ns read "5.000000042" and not "5.42".
    return QStringLiteral("%1.%2").arg(st.st_atim.tv_sec).arg(st.st_atim.tv_nsec, 9, 10, QLatin1Char('0'));
}

double seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) / 1e9; }

bool isSystemItem(const QString& name) {
    return CardScanner::systemFolders().contains(name) || name == QLatin1String(".DS_Store") ||
           name.startsWith(QLatin1String("._"));
}

// Adds a text for every folder and regular file below the open folder `fd`. Every folder
// and file is opened so that its access time stays as it was.
void collect(int fd, const QString& folder, bool skipSystem, QStringList& out) {
    // Links, pipes and devices get no text: eachEntry describes a link itself, not its target, and
    // only folders and regular files are handled below.
    eachEntry(fd, [&](const QByteArray& raw, const struct stat& st) {
        const QString name = QString::fromUtf8(raw);
        if (skipSystem && isSystemItem(name)) return;
        const QString path = folder + u'/' + name;
        if (S_ISDIR(st.st_mode)) {
            const int sub = SafeFiles::openUntouched(fd, raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            // Must come before collect, which closes sub, while accessed still has to ask for its
            // flags. A folder that can't be opened keeps its own line, with "?" for the access
            // time.
            out << name + QStringLiteral("/|") + shortestSeconds(seconds(st.st_mtim)) + u'|' + accessed(st, sub);
            if (sub >= 0) collect(sub, path, skipSystem, out);
            return;
        }
        if (!S_ISREG(st.st_mode)) return;
        // Opened only to learn whether the access time can be left alone. O_NONBLOCK keeps the
        // open from waiting if the name has become a pipe in the meantime.
        const int probe = SafeFiles::openUntouched(fd, raw.constData(), O_RDONLY | O_NONBLOCK);
        const QString atime = accessed(st, probe);
        if (probe >= 0) ::close(probe);
        // Size, times and hash stand in one text, so a change to one of them makes the snapshots
        // differ. The access time comes from st, which was read before hashOf opens the file. A
        // file that can't be hashed shows "?".
        out << name + u'|' + QString::number(st.st_size) + u'|' + shortestSeconds(seconds(st.st_mtim)) + u'|' +
                   hashOf(path).value_or(QStringLiteral("?")) + u'|' + atime;
    });
}

std::optional<double> modifiedOf(const QString& path) {
    struct stat st;
    if (::stat(path.toUtf8().constData(), &st) != 0) return std::nullopt;
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}
}  // namespace

// Takes over fd and closes it on every path, so callers must not use or close it afterwards. It
// stays open while visit runs, which lets visit open entries relative to it.
void eachEntry(int fd, const std::function<void(const QByteArray& name, const struct stat&)>& visit) {
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        struct stat st;
        // An entry that disappears before its details can be read is passed over silently.
        if (name != "." && name != ".." && ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) visit(name, st);
    }
    ::closedir(dir);
}

// Hashes with a buffer of 1 MiB. An ImportFailure becomes an empty result, which callers must not
// count as a match; other exceptions pass through.
std::optional<QString> hashOf(const QString& file) {
    try {
        const AlignedBuffer buffer(1 << 20);
        return FileHasher::sha256AndSize(file, buffer).sha256;
    } catch (const ImportFailure&) {
        return std::nullopt;
    }
}

// The same count and seed give the same bytes, so a file can be made again without storing it. A
// negative count gives none. The top eight bits of the state are used: with seed 0 the state
// starts at 1, becomes 1015568748, and the first byte is 60.
QByteArray bytes(std::int64_t count, quint32 seed) {
    QByteArray out(qsizetype(std::max<std::int64_t>(count, 0)), Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1u;
    for (qsizetype i = 0; i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = char(state >> 24);
    }
    return out;
}

// Returns an empty list when the root can't be opened.
QStringList snapshot(const QString& root, bool skipSystem) {
    QStringList out;
    const int fd = SafeFiles::openUntouched(AT_FDCWD, root.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return out;
    }
    // The root's line is written while fd is still open; collect closes it.
    out << QStringLiteral("/|") + shortestSeconds(seconds(st.st_mtim)) + u'|' + accessed(st, fd);
    collect(fd, QDir::cleanPath(root), skipSystem, out);
    // A folder is listed in no fixed order, so the texts are sorted to let two snapshots be
    // compared with ==.
    std::sort(out.begin(), out.end());
    return out;
}

bool copiesMatch(const ImportPlan& plan, const ImportEngine::Result& result) {
    // Having copied nothing is right only when nothing was new.
    if (result.copied.empty()) return plan.newIndices().empty();
    for (int i : result.copied) {
        const auto card = hashOf(plan.files[std::size_t(i)].path);
        // The card's file is hashed again here, and both the hash noted during the import and
        // every copy must agree with it.
        if (!card || !result.hashes.contains(i) || result.hashes.value(i) != *card) return false;
        for (std::size_t k = 0; k < plan.targets.size(); ++k) {
            // A target without a name for this photo was not meant to receive it.
            if (!plan.targets[k].names.contains(i)) continue;
            if (k >= result.saved.size() || !result.saved[k].contains(i)) return false;
            const auto copy = hashOf(plan.targets[k].folder + u'/' + result.saved[k].value(i));
            if (!copy || *copy != *card) return false;
        }
    }
    return true;
}

bool datesKept(const ImportPlan& plan, const ImportEngine::Result& result) {
    for (int i : result.copied) {
        for (std::size_t k = 0; k < plan.targets.size(); ++k) {
            if (k >= result.saved.size() || result.saved[k].isEmpty() || !result.saved[k].contains(i)) return false;
            const auto date = modifiedOf(plan.targets[k].folder + u'/' + result.saved[k].value(i));
            // Differences below 1.5 seconds pass: 1.4 is accepted, 1.5 is not.
            if (!date || std::fabs(*date - plan.files[std::size_t(i)].modified) >= 1.5) return false;
        }
    }
    return true;
}

// Counts folders as well as files, but not names that start with a dot or end in ".txt".
int photoCount(const QString& folder) {
    int n = 0;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!name.startsWith(u'.') && !name.endsWith(QLatin1String(".txt"))) ++n;
    return n;
}

// Inverts the byte at offset 100, for example 0x0F to 0xF0. The new value always differs from the
// old one, so the content is sure to change. A file of 100 bytes or fewer stays as it is.
void flipByte(const QString& file) {
    const int fd = ::open(file.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    unsigned char c = 0;
    if (::pread(fd, &c, 1, 100) == 1) {
        c = static_cast<unsigned char>(~c);
        [[maybe_unused]] const auto written = ::pwrite(fd, &c, 1, 100);
    }
    ::close(fd);
}

// Hidden names are searched too. A target folder that doesn't exist has no entries and passes.
bool noLeftovers(const ImportPlan& plan) {
    for (const ImportTarget& t : plan.targets)
        for (const QString& name : QDir(t.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (name.endsWith(QLatin1String(kPartialSuffix))) return false;
    return true;
}
}  // namespace ImportChecks
