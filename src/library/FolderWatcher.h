#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;
class QTimer;

// Tells its owner, once things have calmed down, that a folder's entries changed:
// files added, removed, renamed or finished writing, or the folder itself renamed or
// removed. Main thread only.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int quietMs = 600;

    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Stops any earlier watch. A folder that cannot be watched leaves the watcher idle.
    void watch(const QString& folder, std::function<void()> onChange);
    void stop();
    bool isWatching() const { return fd_ >= 0; }

private:
    void readEvents();
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* pending_ = nullptr;
    std::function<void()> onChange_;
};
