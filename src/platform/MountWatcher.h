#pragma once
#include <QObject>
#include <QStringList>

class QSocketNotifier;

// Reports volumes being mounted and unmounted, on the thread the watcher lives on (the
// main thread). The kernel marks /proc/self/mountinfo with POLLPRI on every change of
// the mount table; the watcher then compares the visible volumes with what it saw before.
class MountWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountWatcher(QObject* parent = nullptr);
    ~MountWatcher() override;

    // The program's one watcher, made on first use on the main thread and kept as long as
    // the application object: everything that follows mounts (card watching, every
    // window's sidebar) listens to it rather than reading the mount table on its own.
    static MountWatcher& shared();

Q_SIGNALS:
    void mounted(const QString& root);
    void unmounted(const QString& root);

private:
    void refresh();
    QStringList visibleRoots() const;

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QStringList known_;
};
