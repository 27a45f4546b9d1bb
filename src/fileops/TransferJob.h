#pragma once
#include "fileops/FileOps.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// One copy or move of photos (FileOps::transfer) run on the shared user-initiated pool,
// reported on the main thread: one `progressed` per file, in order and never merged, then
// `finished` with the result. `stop` asks the job to end before its next file; the file in
// hand is finished first, and a copy is only ever named once it is whole, so stopping
// never leaves a partial file under a real name. Queued tag writes reach their sidecars
// before the first file is touched, so a tag given a moment earlier travels with its photo.
//
// Made, started, stopped and released on the main thread. Releasing a running job stops it;
// its background work then ends on its own and reports nothing. When the application ends,
// every running job is stopped and the file in hand finished before the pool is torn down.
class TransferJob : public QObject {
    Q_OBJECT
public:
    struct Request {
        QStringList paths;     // the photos; their partners and tag files go with them
        QString destination;   // the folder they go to
        bool move = false;
        bool verify = false;   // read every copy back and compare it (a move always does)
    };

    explicit TransferJob(Request request, QObject* parent = nullptr);
    ~TransferJob() override;

    // Why a job is asked to stop: the user cancelled it, or the program quits once it ends.
    enum class StopReason { cancelled, quitting };
    Q_ENUM(StopReason)

    const Request& request() const { return request_; }
    // Starts the work once; `fs` must outlive it (tests pass a faulty one).
    void start(FileSystem& fs = FileSystem::real());
    void stop(StopReason why = StopReason::cancelled);
    bool isRunning() const { return running_; }
    bool stopRequested() const;

    // The jobs of this process that have started and not yet finished.
    static QList<TransferJob*> running();

    // What the job shares with its background work.
    struct Shared;

Q_SIGNALS:
    // Before each file: its number from 1, the number of files in the whole job, its name.
    void progressed(int done, int total, const QString& name);
    void finished(const TransferResult& result);
    // At once on every `stop`, while the file in hand is still being finished.
    void stopAsked(TransferJob::StopReason why);

private:
    Request request_;
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
    bool running_ = false;
};
