#include "fileops/CopyFile.h"
#include "fileops/FileOps.h"
#include "fileops/FolderGroups.h"
#include "library/PhotoItem.h"
#include "platform/SafeFiles.h"
#include <cerrno>
#include <deque>
#include <future>

namespace FileOps {
namespace {
const QString mismatchMessage = QStringLiteral("The copy didn't match the original, so it was removed");

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Copies being synced, read back and named while the next file is written. With one in
// flight a verified copy took 2.5 times as long as cp + sync; with four, 1.5 times
// (bench/verified_copy.cpp): the drive gets reads and writes to overlap, as it does
// with cp and the kernel's writing back.
constexpr size_t maxInFlight = 4;

// One transfer's bookkeeping. Outcomes are recorded on the caller's thread, in file order.
class Transfer {
public:
    Transfer(bool move, bool compare, FileSystem& fs) : move_(move), compare_(compare), fs_(fs) {}

    void handle(const PhotoFileGroup& group, const QString& file, const QString& destination) {
        const QString name = FileNames::lastComponent(file);
        const QString target = joined(destination, name);
        struct stat st;
        const int there = fs_.info(target, st);
        // Outcomes are recorded in file order: anything but a new copy waits for the one in flight.
        if (there != ENOENT || (move_ && sameVolume(file, destination))) settle();
        if (const int err = there; err != ENOENT) {
            if (err == 0) result.skipped << name;  // never replaced, moved aside or compared
            else fail(name, SafeFiles::errorText(err));
            return;
        }
        if (move_ && sameVolume(file, destination)) {
            const int err = fs_.rename(file, target);
            if (err == 0) return finished(group, file);
            if (err == EEXIST) {
                result.skipped << name;
                return;
            }
            if (err != EXDEV) return fail(name, SafeFiles::errorText(err));
            // Another file system after all (a mount inside the folder): copy instead.
        }
        WrittenCopy written = writeCopy(file, target, compare_, fs_);
        while (inFlight_.size() >= maxInFlight) settleOldest();
        if (written.failure) {
            settle();
            return record(group, file, *written.failure);
        }
        inFlight_.push_back(InFlight{&group, file,
                             std::async(std::launch::async, [this, w = std::move(written)]() mutable {
                                 return finishCopy(w, fs_);
                             })});
    }

    // The photos of a group still at their place after a move (a failure, or a name taken
    // at the destination): its tag file stays with them.
    QStringList photosLeftBehind(const PhotoFileGroup& group) {
        settle();
        QStringList left;
        for (const QString& f : group.files)
            if (!FolderGroups::isTagFile(f) && !moved_.contains(f)) left << FileNames::lastComponent(f);
        return left;
    }

    void keepTagFile(const QString& file, const QStringList& photos) {
        fail(FileNames::lastComponent(file),
             QStringLiteral("It stays with %1, which wasn’t moved").arg(photos.join(QStringLiteral(", "))));
    }

    // Waits for the copies in flight and records how they ended.
    void settle() {
        while (!inFlight_.empty()) settleOldest();
    }
    void settleOldest() {
        InFlight done = std::move(inFlight_.front());
        inFlight_.pop_front();
        record(*done.group, done.file, done.outcome.get());
    }


    TransferResult result;

private:
    struct InFlight {
        const PhotoFileGroup* group;
        QString file;
        std::future<CopyOutcome> outcome;
    };

    void fail(const QString& name, const QString& why) { result.failed.emplace_back(name, why); }

    void finished(const PhotoFileGroup& group, const QString& file) {
        ++result.done;
        if (move_) moved_.insert(file);
        if (move_ && file == group.primary) result.moved.insert(group.primary);
    }

    void record(const PhotoFileGroup& group, const QString& file, const CopyOutcome& copy) {
        const QString name = FileNames::lastComponent(file);
        switch (copy.result) {
        case CopyOutcome::Result::targetTaken: result.skipped << name; return;
        case CopyOutcome::Result::mismatch: return fail(name, mismatchMessage);
        case CopyOutcome::Result::failed: return fail(name, SafeFiles::errorText(copy.error));
        case CopyOutcome::Result::copied: break;
        }
        if (copy.verified) ++result.verified;
        if (!move_) return finished(group, file);
        // The source goes only once its verified copy is safely named on the drive.
        if (!copy.synced)
            return fail(name, QStringLiteral("The copy couldn’t be saved to the drive, so the original was kept"));
        if (const int err = fs_.remove(file)) return fail(name, SafeFiles::errorText(err));
        finished(group, file);
    }

    const bool move_, compare_;
    FileSystem& fs_;
    std::deque<InFlight> inFlight_;
    QSet<QString> moved_;
};

// A move handles a group's tag files after its photos, so that it knows whether they all went.
QStringList inMoveOrder(const QStringList& files) {
    QStringList photos, tags;
    for (const QString& f : files) (FolderGroups::isTagFile(f) ? tags : photos) << f;
    return photos + tags;
}
}  // namespace

TransferResult transfer(const QStringList& paths, const QString& destination, bool move,
                        bool verify, const Progress& progress,
                        const std::function<bool()>& isCancelled, FileSystem& fs) {
    const auto groups = plan(paths);
    int total = 0, index = 0;
    for (const auto& g : groups) total += int(g.files.size());
    // What a copy or move cut off earlier left behind goes now that this one comes.
    clearCopyLeftovers(destination);
    Transfer work(move, verify || move, fs);
    auto cancelled = [&] {
        if (!isCancelled || !isCancelled()) return false;
        work.settle();  // the file in hand is finished, never left half-done
        return true;
    };
    for (const auto& group : groups) {
        if (cancelled()) return work.result;
        for (const QString& file : move ? inMoveOrder(group.files) : group.files) {
            if (cancelled()) return work.result;
            if (progress) progress(++index, total, FileNames::lastComponent(file));
            // A tag file shared by a pair follows only when every photo of the pair moved.
            if (move && FolderGroups::isTagFile(file)) {
                if (const QStringList left = work.photosLeftBehind(group); !left.isEmpty()) {
                    work.keepTagFile(file, left);
                    continue;
                }
            }
            work.handle(group, file, destination);
        }
    }
    work.settle();
    return work.result;
}

}  // namespace FileOps
