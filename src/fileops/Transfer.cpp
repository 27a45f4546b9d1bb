#include "fileops/CopyFile.h"
#include "fileops/FileOps.h"
#include "library/PhotoItem.h"
#include "platform/SafeFiles.h"
#include <cerrno>
#include <future>

namespace FileOps {
namespace {
const QString kMismatch = QStringLiteral("The copy didn't match the original, so it was removed");

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// One transfer's bookkeeping. While one file's copy is synced, read back and named on a
// thread of its own, the next file is read and written: the drive reads, writes and
// verifies at once, as cp overlaps reading with the kernel's writing back. Outcomes are
// recorded on the caller's thread, in order.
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
        settle();
        if (written.failure) return record(group, file, *written.failure);
        inFlight_ = InFlight{&group, file,
                             std::async(std::launch::async, [this, w = std::move(written)]() mutable {
                                 return finishCopy(w, fs_);
                             })};
    }

    // Waits for the copy in flight and records how it ended.
    void settle() {
        if (!inFlight_) return;
        InFlight done = std::move(*inFlight_);
        inFlight_.reset();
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
        if (move_ && file == group.primary) result.moved.insert(group.primary);
    }

    void record(const PhotoFileGroup& group, const QString& file, const CopyOutcome& copy) {
        const QString name = FileNames::lastComponent(file);
        switch (copy.result) {
        case CopyOutcome::Result::targetTaken: result.skipped << name; return;
        case CopyOutcome::Result::mismatch: return fail(name, kMismatch);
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
    std::optional<InFlight> inFlight_;
};
}  // namespace

TransferResult transfer(const QStringList& paths, const QString& destination, bool move,
                        bool verify, const Progress& progress,
                        const std::function<bool()>& isCancelled, FileSystem& fs) {
    const auto groups = plan(paths);
    int total = 0, index = 0;
    for (const auto& g : groups) total += int(g.files.size());
    Transfer work(move, verify || move, fs);
    auto cancelled = [&] {
        if (!isCancelled || !isCancelled()) return false;
        work.settle();  // the file in hand is finished, never left half-done
        return true;
    };
    for (const auto& group : groups) {
        if (cancelled()) return work.result;
        for (const QString& file : group.files) {
            if (cancelled()) return work.result;
            if (progress) progress(++index, total, FileNames::lastComponent(file));
            work.handle(group, file, destination);
        }
    }
    work.settle();
    return work.result;
}

}  // namespace FileOps
