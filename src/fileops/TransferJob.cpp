#include "fileops/TransferJob.h"
#include "library/XmpStore.h"
#include "platform/Queues.h"
#include <QPointer>
#include <atomic>
#include <mutex>
#include <vector>

// The part of a job its background work shares: only the stop flag, which the main thread
// sets once and the work reads before each file.
struct TransferJob::Shared {
    std::atomic_bool stop = false;
};

namespace {
// Main thread only.
QList<TransferJob*>& runningJobs() {
    static QList<TransferJob*> jobs;
    return jobs;
}

// Every job's flag, for the end of the application; any thread.
std::mutex flagsLock;
std::vector<std::weak_ptr<TransferJob::Shared>>& flags() {
    static std::vector<std::weak_ptr<TransferJob::Shared>> list;
    return list;
}

void stopEveryJob() {
    std::lock_guard guard(flagsLock);
    for (const auto& weak : flags())
        if (auto shared = weak.lock()) shared->stop = true;
}

void remember(const std::shared_ptr<TransferJob::Shared>& shared) {
    // The pool is made first, so that its own stop (waiting for the file in hand) comes
    // after the jobs have been told to stop: the last one registered runs first.
    static const bool registered = [] {
        userInitiatedPool();
        beforeApplicationEnds(&stopEveryJob);
        return true;
    }();
    (void)registered;
    std::lock_guard guard(flagsLock);
    std::erase_if(flags(), [](const auto& weak) { return weak.expired(); });
    flags().push_back(shared);
}
}  // namespace

TransferJob::TransferJob(Request request, QObject* parent)
    : QObject(parent), request_(std::move(request)), shared_(std::make_shared<Shared>()) {}

TransferJob::~TransferJob() {
    shared_->stop = true;
    runningJobs().removeOne(this);
}

bool TransferJob::stopRequested() const { return shared_->stop; }

void TransferJob::stop(StopReason why) {
    shared_->stop = true;
    Q_EMIT stopAsked(why);
}

QList<TransferJob*> TransferJob::running() { return runningJobs(); }

void TransferJob::start(FileSystem& fs) {
    if (started_) return;
    started_ = running_ = true;
    runningJobs().append(this);
    remember(shared_);
    const QPointer<QObject> self(this);
    userInitiatedPool().start([this, self, request = request_, shared = shared_, fs = &fs] {
        // Posted work runs only while the job lives, so `this` is safe inside it.
        XmpStore::drain();
        auto progress = [this, self](int done, int total, const QString& name) {
            postTo(self, [this, done, total, name] { Q_EMIT progressed(done, total, name); });
        };
        TransferResult result =
            FileOps::transfer(request.paths, request.destination, request.move, request.verify, progress,
                              [shared] { return shared->stop.load(); }, *fs);
        postTo(self, [this, result = std::move(result)] {
            running_ = false;
            runningJobs().removeOne(this);
            Q_EMIT finished(result);
        });
    });
}
