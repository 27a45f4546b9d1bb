#include "fileops/FileOps.h"
#include "library/PhotoItem.h"
#include "platform/BinRecord.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestFiles.h"
#include "selftest/SelfTestGroups.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <unistd.h>

namespace SelfTest {
namespace {
QStringList sortedNames(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths) names << FileNames::lastComponent(p);
    std::sort(names.begin(), names.end());  // plain character order
    return names;
}

// Deletes one file the run put into the Bin, with the .trashinfo record that goes with
// it, so the user's Bin holds nothing of the run.
void removeFromBin(const QString& location) {
    QFile::remove(location);
    const QFileInfo where(location);
    if (where.dir().dirName() != QStringLiteral("files")) return;
    QDir trash = where.dir();
    if (!trash.cdUp()) return;
    QFile::remove(trash.filePath(QStringLiteral("info/") + where.fileName() +
                                 QStringLiteral(".trashinfo")));
}

// The Bin folders that a file of `folder` can go to: the home Bin, and the Bins at the
// top of the folder's own file system.
QStringList binFoldersFor(const QString& folder) {
    const QString uid = QString::number(getuid());
    const QString top = QStorageInfo(folder).rootPath();
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QStringLiteral("/Trash"),
            top + QStringLiteral("/.Trash-") + uid, top + QStringLiteral("/.Trash/") + uid};
}

// Removes the Bin folders the run made, once they are empty again; a Bin that was there
// before, or that holds anything, stays.
void removeMadeBins(const QStringList& candidates, const QStringList& existedBefore) {
    for (const QString& bin : candidates) {
        if (existedBefore.contains(bin) || !QFileInfo::exists(bin)) continue;
        QDir dir(bin);
        dir.rmdir(QStringLiteral("files"));
        dir.rmdir(QStringLiteral("info"));
        QDir().rmdir(bin);
    }
}

// Whether the record beside a binned file leads back to `original`. Empty when it does,
// else what is wrong.
QString recordProblem(const QString& location, const QString& original) {
    const QString recorded = BinRecord::originalPathOf(location);
    if (recorded.isEmpty()) return QStringLiteral("no whole record of ") + FileNames::lastComponent(location);
    const auto folder = [](const QString& p) { return QFileInfo(QFileInfo(p).path()).canonicalFilePath(); };
    if (folder(recorded) == folder(original) &&
        FileNames::lastComponent(recorded) == FileNames::lastComponent(original))
        return QString();
    return QStringLiteral("the record of %1 leads to %2").arg(FileNames::lastComponent(location), recorded);
}
}  // namespace

void binChecks(const RunContext& run) {
    const QString bin = run.file("bin");
    QDir().mkpath(bin);
    const auto path = [&](const char* name) { return bin + u'/' + QLatin1String(name); };
    for (const char* name : {"K_0001.CR3", "K_0001.JPG", "K_0001.xmp", "K_0002.CR3", "K_0002.xmp"})
        writeFile(path(name), QByteArray(name));

    check(sortedNames(FileOps::binPlan({path("K_0001.CR3")})) == QStringList{"K_0001.CR3"},
          "Move to Bin keeps a tag file the JPEG partner still uses");
    check(sortedNames(FileOps::binPlan({path("K_0001.CR3"), path("K_0001.JPG")})) ==
              QStringList{"K_0001.CR3", "K_0001.JPG", "K_0001.xmp"},
          "binning both partners takes their tag file too");

    const QStringList bins = binFoldersFor(bin);
    QStringList binsBefore;
    for (const QString& b : bins)
        if (QFileInfo::exists(b)) binsBefore << b;

    const BinResult result = FileOps::moveToBin({path("K_0002.CR3")});
    QString problem;
    if (!result.failed.empty()) problem = result.failed.front().first + QStringLiteral(": ") + result.failed.front().second;
    else if (result.binned.size() != 2) problem = QString::number(result.binned.size()) + QStringLiteral(" files binned, not 2");
    else if (exists(path("K_0002.CR3")) || exists(path("K_0002.xmp"))) problem = QStringLiteral("a file is still in the folder");
    for (auto it = result.binned.cbegin(); it != result.binned.cend() && problem.isEmpty(); ++it)
        problem = exists(it.value()) ? recordProblem(it.value(), it.key()) : it.value() + QStringLiteral(" is not there");
    // A line never passes what it did not check: a Bin that refuses the folder fails it, with why.
    const QString sentence =
        QStringLiteral("moves a photo and its tag file to the Bin, where they can be put back");
    check(problem.isEmpty(), problem.isEmpty() ? sentence : sentence + QStringLiteral(" (") + problem + u')');

    for (const QString& location : result.binned) removeFromBin(location);
    removeMadeBins(bins, binsBefore);
    check(exists(path("K_0001.CR3")), "leaves other photos alone");
}
}  // namespace SelfTest
