/*
 * Turns the kernel's notice of a changed mount table into signals for single volumes. The notifier
 * on the open mountinfo file calls refresh(), which compares the visible volumes with the list
 * kept from the pass before. If that file cannot be opened, the watcher exists but reports
 * nothing.
 */
#include "platform/MountWatcher.h"
#include "platform/Volumes.h"
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

MountWatcher::MountWatcher(QObject* parent) : QObject(parent) {
    known_ = visibleRoots();
    fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { refresh(); });
}

MountWatcher& MountWatcher::shared() {
    // The pointer clears itself when the application object deletes the watcher, so a later
    // application object gets a new one.
    static QPointer<MountWatcher> watcher;
    if (!watcher) watcher = new MountWatcher(QCoreApplication::instance());
    return *watcher;
}

MountWatcher::~MountWatcher() {
    // The notifier goes first, so that it never watches a closed descriptor.
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

QStringList MountWatcher::visibleRoots() const {
    QStringList roots;
    for (const VolumeInfo& v : Volumes::all())
        if (!v.hidden) roots << v.root;
    return roots;
}

void MountWatcher::refresh() {
    // The change stays signalled until the file is read again from its start.
    char sink[4096];
    ::lseek(fd_, 0, SEEK_SET);
    while (::read(fd_, sink, sizeof sink) > 0) {
    }
    const QStringList now = visibleRoots();
    const QStringList before = known_;
    // Stored before the signals go out, so a slot that leads back into refresh() compares with the
    // new list.
    known_ = now;
    for (const QString& root : before)
        if (!now.contains(root)) Q_EMIT unmounted(root);
    for (const QString& root : now)
        if (!before.contains(root)) Q_EMIT mounted(root);
}
