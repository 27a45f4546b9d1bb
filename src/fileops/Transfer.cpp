#include "fileops/CopyFile.h"
#include "fileops/FileOps.h"
#include "library/PhotoItem.h"
#include "platform/SafeFiles.h"
#include <cerrno>

namespace FileOps {
namespace {
const QString kMismatch = QStringLiteral("The copy didn't match the original, so it was removed");

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
}  // namespace

TransferResult transfer(const QStringList& paths, const QString& destination, bool move,
                        bool verify, const Progress& progress,
                        const std::function<bool()>& isCancelled, FileSystem& fs) {
    TransferResult result;
    const auto groups = plan(paths);
    int total = 0, index = 0;
    for (const auto& g : groups) total += int(g.files.size());
    const bool compare = verify || move;

    for (const auto& group : groups) {
        if (isCancelled && isCancelled()) return result;
        for (const QString& file : group.files) {
            if (isCancelled && isCancelled()) return result;
            const QString name = FileNames::lastComponent(file);
            if (progress) progress(++index, total, name);
            auto fail = [&](const QString& why) { result.failed.emplace_back(name, why); };
            auto finished = [&] {
                ++result.done;
                if (move && file == group.primary) result.moved.insert(group.primary);
            };

            const QString target = joined(destination, name);
            struct stat st;
            if (const int err = fs.info(target, st); err != ENOENT) {
                if (err == 0) result.skipped << name;  // never replaced, moved aside or compared
                else fail(SafeFiles::errorText(err));
                continue;
            }
            if (move && sameVolume(file, destination)) {
                const int err = fs.rename(file, target);
                if (err == 0) {
                    finished();
                    continue;
                }
                if (err == EEXIST) {
                    result.skipped << name;
                    continue;
                }
                if (err != EXDEV) {
                    fail(SafeFiles::errorText(err));
                    continue;
                }
                // Another file system after all (a mount inside the folder): copy instead.
            }

            const CopyOutcome copy = copyFile(file, target, compare, fs);
            switch (copy.result) {
            case CopyOutcome::Result::targetTaken: result.skipped << name; continue;
            case CopyOutcome::Result::mismatch: fail(kMismatch); continue;
            case CopyOutcome::Result::failed: fail(SafeFiles::errorText(copy.error)); continue;
            case CopyOutcome::Result::copied: break;
            }
            if (copy.verified) ++result.verified;
            if (!move) {
                ++result.done;
                continue;
            }
            // The source goes only once its verified copy is safely named on the drive.
            if (!copy.synced) {
                fail(QStringLiteral("The copy couldn’t be saved to the drive, so the original was kept"));
                continue;
            }
            if (const int err = fs.remove(file)) fail(SafeFiles::errorText(err));
            else finished();
        }
    }
    return result;
}

}  // namespace FileOps
