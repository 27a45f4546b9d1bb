#pragma once
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <functional>

// Runs a function on the main thread, after what is already queued there.
void postToMain(std::function<void()> work);

// Runs `work` on the main thread for `receiver`, a main-thread object, after what is
// already queued there; when the receiver has gone by then, the call is dropped. Take the
// pointer on the main thread while the receiver lives (a QPointer, captured when the work
// is handed to another thread); from then on any thread may post to it.
void postTo(const QPointer<QObject>& receiver, std::function<void()> work);

// One background thread that runs its work in the order it was queued: metadata reads,
// sidecar writes, and each import run's scans, plans and copies each have one.
class SerialQueue {
public:
    explicit SerialQueue(QThread::Priority priority = QThread::NormalPriority);
    ~SerialQueue();  // waits for queued work
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> work);
    // Blocks until everything queued so far has run.
    void drain();

private:
    QThreadPool pool_;
};

// The shared pools for folder scans (user-initiated) and rescans (utility).
QThreadPool& userInitiatedPool();
QThreadPool& utilityPool();

// Background work of the process-wide services ends before the application does: `stop` runs
// on the main thread when the event loop quits, and at the latest when the application object
// goes away (tests and the command-line modes never quit a loop). It may drop work not yet
// started and must wait for the running work, so that nothing decodes, reads or posts while
// Qt and the libraries under it are torn down.
void beforeApplicationEnds(std::function<void()> stop);
