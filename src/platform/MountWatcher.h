#pragma once
#include "platform/Volumes.h"
#include <QObject>
#include <vector>

class QSocketNotifier;
class QTimer;

// Reports volumes the user sees (system mounts are left out) being mounted and unmounted,
// on the thread the watcher lives on (the main thread). The kernel marks
// /proc/self/mountinfo with POLLPRI on every change of the mount table; the watcher lets a
// burst of changes settle (a drive with several partitions, a desktop remounting, a
// container starting) and then compares the mountings with those it saw before, reading
// the mount table and sysfs only. A volume mounted again at the same place, even within
// one burst, is reported as an unmount and then a mount. Without /proc/self/mountinfo
// nothing is reported.
//
// `shared()` is the process's one watch: card watching and the lists of volumes follow it.
class MountWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountWatcher(QObject* parent = nullptr);
    ~MountWatcher() override;

    // Made on first use, on the main thread; it goes with the application object.
    static MountWatcher& shared();

    // How long a burst of changes may go on before the mountings are compared.
    static constexpr int settleMs = 200;
    // The mount table changed: compare once it has settled. The kernel's mark calls this.
    void tableChanged();

Q_SIGNALS:
    // Each volume of a round, unmounts first, with its mount point.
    void unmounted(const QString& root);
    void mounted(const QString& root);
    // After a round that reported at least one volume.
    void changed();

private:
    void compare();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* settle_ = nullptr;
    std::vector<MountInstance> known_;
};
