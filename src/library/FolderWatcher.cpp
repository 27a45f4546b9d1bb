/*
 * Turns inotify events on one folder into a single delayed callback. Events wake a socket
 * notifier, which empties the queue and restarts a single-shot timer; the callback runs when that
 * timer expires, so steady activity keeps putting it off. The descriptor, the notifier and the
 * callback are set together and dropped together, and delivery needs a running event loop.
 */
#include "library/FolderWatcher.h"
#include <QSocketNotifier>
#include <QTimer>
#include <sys/inotify.h>
#include <unistd.h>

FolderWatcher::FolderWatcher(QObject* parent) : QObject(parent) {
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setInterval(quietMs);
    connect(pending_, &QTimer::timeout, this, [this] {
        if (onChange_) onChange_();
    });
}

FolderWatcher::~FolderWatcher() { stop(); }

void FolderWatcher::watch(const QString& folder, std::function<void()> onChange) {
    stop();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                          IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(fd, folder.toUtf8().constData(), mask) < 0) {
        ::close(fd);
        return;
    }
    // Members are set only once both inotify calls have succeeded, so a failure leaves the state
    // stop() made.
    fd_ = fd;
    onChange_ = std::move(onChange);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
}

void FolderWatcher::readEvents() {
    // Drain the queue; the events only restart the quiet period.
    alignas(inotify_event) char buffer[16384];
    // The descriptor is non-blocking, so read() fails once the queue is empty and ends the loop.
    // Unread events would wake the notifier again at once.
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
    pending_->start();
}

void FolderWatcher::stop() {
    pending_->stop();
    if (notifier_) {
        notifier_->setEnabled(false);
        // The notifier goes before the descriptor is closed, so that Qt never polls a closed or
        // reused number.
        delete notifier_;
        notifier_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    onChange_ = nullptr;
}
