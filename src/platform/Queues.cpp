#include "platform/Queues.h"
#include <QCoreApplication>
#include <QMetaObject>

void postToMain(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void postTo(const QPointer<QObject>& receiver, std::function<void()> work) {
    // Whether the receiver lives is only known on its own thread: look there, at the last moment.
    postToMain([receiver, work = std::move(work)] {
        if (receiver) work();
    });
}

SerialQueue::SerialQueue(QThread::Priority priority) {
    pool_.setMaxThreadCount(1);
    pool_.setThreadPriority(priority);
    pool_.setExpiryTimeout(-1);
}

SerialQueue::~SerialQueue() { pool_.waitForDone(); }

void SerialQueue::async(std::function<void()> work) { pool_.start(std::move(work)); }

void SerialQueue::drain() { pool_.waitForDone(); }

QThreadPool& userInitiatedPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(QThread::idealThreadCount());
        return p;
    }();
    return *pool;
}

QThreadPool& utilityPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *pool;
}
