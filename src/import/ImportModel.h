#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The values that carry one import from the scan of a card to its result. Throughout
// the import a file is named by its index in ImportPlan::files, the scan's order.
// Paths are absolute; times are seconds since the Unix epoch.

// The modification time used when the file system reports none. It enters the file's
// key and thus the import records, so it never changes: 0001-01-01 00:00:00 UTC.
inline constexpr double distantPast = -62135596800.0;

// A camera card or a folder to import from.
struct ImportSource {
    QString root;
    QString name;
    bool isCard = false;
    std::optional<QString> volumeID;  // the card volume's UUID

    bool operator==(const ImportSource&) const = default;
};

// One file of the source.
struct SourceFile {
    QString path;      // as the scan met it, below the root it was given
    QString relative;  // below the resolved root, no leading "/" ("DCIM/100EOSR5/IMG_0001.CR3")
    std::int64_t size = 0;
    double modified = distantPast;
    // The bytes of `relative` when they are not valid UTF-8, else empty. Text cannot name
    // such a file again, so it has no `path`: it is counted and listed, never opened.
    QByteArray unreadableRelative;

    bool operator==(const SourceFile&) const = default;
    QString name() const;
    bool nameUnreadable() const { return !unreadableRelative.isEmpty(); }
    // `relative` and its last component as one line each (ShownName), from the bytes.
    QString shownRelative() const;
    QString shownName() const;
    // "img_0001.cr3|4096|101": lower-cased name, size, modification time rounded to
    // whole seconds with halves away from zero. The folder is not part of it.
    QString key() const;
};

struct ScanResult {
    std::vector<SourceFile> files;
    QStringList problems;
};

// Why a file to copy could be given no name in a destination, so that it is left out of
// it: two names on the source that differ only in letter case (and the files that go with
// them), every numbered name taken in the folder, or a name that is not UTF-8 text.
struct LeftOut {
    enum Cause { letterCase, noFreeName, nameNotText };
    Cause cause = noFreeName;
    QString why;  // as the receipt says it: "not copied (…)"
    bool operator==(const LeftOut&) const = default;
};

// The plan for one destination.
struct ImportTarget {
    QString base;    // the destination folder the user chose
    QString folder;  // base + "/" + the import's folder name
    QHash<int, QString> names;  // file index -> name it gets in `folder`
    QSet<int> present;          // files this destination already has
    int renamed = 0;            // planned names carrying a "-n" suffix
    std::int64_t bytes = 0;     // sum of the sizes of the files in `names`
    // Files to copy that could get no name here, each with why.
    QHash<int, LeftOut> unnamed;
};

struct ImportPlan {
    ImportSource source;
    std::vector<SourceFile> files;
    QStringList problems;
    QString folderName;
    std::vector<ImportTarget> targets;  // main first, then the backup
    std::optional<double> lastImport;
    // The main and the backup folder lie on one drive: two copies, but not on two drives.
    bool oneDrive = false;

    // Files at least one target copies, ascending.
    std::vector<int> newIndices() const;
    // The new files that no destination leaves out, ascending. With doneIndices and
    // unnamedIndices they hold every file of the source, each in one of the three.
    std::vector<int> freshIndices() const;
    // Files no target copies: shown and counted as imported earlier, ascending.
    std::vector<int> doneIndices() const;
    // Files the backup still needs that the main destination already has.
    int backupCatchUp() const;
    int renamedCount() const;
    // Files some destination neither has nor gets, because no name could be found for
    // them there (names that differ only in letter case, no free suffix, or a name that
    // is not UTF-8): they are never counted as imported earlier.
    std::vector<int> unnamedIndices() const;
    // Those files with why, from the first destination that gives a reason.
    std::vector<std::pair<int, LeftOut>> leftOut() const;
};

// The name of the drive a path lies on, also for a folder that does not exist yet: the
// volume of its nearest existing ancestor, else that ancestor's last component.
QString volumeName(const QString& path);
// The drive a destination lies on, also before its folder is made: the mount point of the
// volume of its nearest existing ancestor, else that ancestor itself.
QString driveOf(const QString& path);
// Whether two destinations lie on one drive (driveOf), so that they are not two copies on
// two drives.
bool onOneDrive(const QString& a, const QString& b);
