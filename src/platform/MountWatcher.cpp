#include "platform/MountWatcher.h"
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

MountWatcher::MountWatcher(QObject* parent) : QObject(parent), settle_(new QTimer(this)) {
    known_ = Volumes::visibleMounts();
    settle_->setSingleShot(true);
    settle_->setInterval(settleMs);
    connect(settle_, &QTimer::timeout, this, &MountWatcher::compare);
    fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // The mark stays up until the file is read again from its start.
        char sink[4096];
        ::lseek(fd_, 0, SEEK_SET);
        while (::read(fd_, sink, sizeof sink) > 0) {
        }
        tableChanged();
    });
}

MountWatcher::~MountWatcher() {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

MountWatcher& MountWatcher::shared() {
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    static QPointer<MountWatcher> one;
    if (!one) one = new MountWatcher(QCoreApplication::instance());
    return *one;
}

void MountWatcher::tableChanged() {
    // Not restarted by later changes: a steady churn still gets compared every so often.
    if (!settle_->isActive()) settle_->start();
}

void MountWatcher::compare() {
    const std::vector<MountInstance> now = Volumes::visibleMounts();
    const std::vector<MountInstance> before = std::exchange(known_, now);
    auto in = [](const std::vector<MountInstance>& list, const MountInstance& m) {
        return std::find(list.begin(), list.end(), m) != list.end();
    };
    bool any = false;
    for (const MountInstance& m : before)
        if (!in(now, m)) {
            any = true;
            Q_EMIT unmounted(m.root);
        }
    for (const MountInstance& m : now)
        if (!in(before, m)) {
            any = true;
            Q_EMIT mounted(m.root);
        }
    if (any) Q_EMIT changed();
}
