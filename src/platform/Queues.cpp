/*
 * Moves work between threads: to the main thread through the application object's event queue, to
 * a queue with one thread, or to one of two shared pools. Each shared pool, when first used,
 * registers a stop that waits for its work, and the registered stops run as the application ends.
 */
#include "platform/Queues.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>
#include <vector>

void postToMain(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void postTo(const QPointer<QObject>& receiver, std::function<void()> work) {
    // Whether the receiver lives is only known on its own thread: look there, at the last moment.
    postToMain([receiver, work = std::move(work)] {
        // The test and the call run in one go on the main thread, so a receiver living there
        // cannot be deleted between them by another thread.
        if (receiver) work();
    });
}

SerialQueue::SerialQueue(QThread::Priority priority) {
    pool_.setMaxThreadCount(1);
    pool_.setThreadPriority(priority);
    // A negative timeout keeps the idle thread alive, so the next work does not have to start a
    // new one.
    pool_.setExpiryTimeout(-1);
}

SerialQueue::~SerialQueue() { pool_.waitForDone(); }

void SerialQueue::async(std::function<void()> work) { pool_.start(std::move(work)); }

void SerialQueue::drain() { pool_.waitForDone(); }

QThreadPool& userInitiatedPool() {
    // The pool is made once and never deleted, so no static destructor ends it; the stop
    // registered here does the waiting.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(QThread::idealThreadCount());
        beforeApplicationEnds([p] { p->waitForDone(); });
        return p;
    }();
    return *pool;
}

QThreadPool& utilityPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setThreadPriority(QThread::LowPriority);
        beforeApplicationEnds([p] { p->waitForDone(); });
        return p;
    }();
    return *pool;
}

namespace {

std::mutex stopsLock;
std::vector<std::function<void()>>& stops() {
    static std::vector<std::function<void()>> list;
    return list;
}

// Later services may stand on earlier ones: the last registered stops first.
void runStops() {
    // Stops run on a copy with the lock released, so one that calls beforeApplicationEnds does not
    // deadlock. The list is not emptied: a stop can run at aboutToQuit and again from the post
    // routine, and must bear that.
    std::vector<std::function<void()>> list;
    {
        std::lock_guard guard(stopsLock);
        list = stops();
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

}  // namespace

void beforeApplicationEnds(std::function<void()> stop) {
    std::lock_guard guard(stopsLock);
    // The first stop installs the hooks, and runStops reads the list when it runs, so later stops
    // need none. Without an application object at that moment, only the post routine is installed.
    if (stops().empty()) {
        // The destructor of the application object calls its post routines.
        qAddPostRoutine(&runStops);
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &runStops);
    }
    stops().push_back(std::move(stop));
}
