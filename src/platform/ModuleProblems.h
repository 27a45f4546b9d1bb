#pragma once
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <atomic>

// What the program cannot do because one of its own modules could not be loaded, in words
// for the user ("Videos and HEIF files cannot be read: ..."), kept until a window takes
// them, so each is said once however many windows there are. Safe on any thread.
class ModuleProblems : public QObject {
    Q_OBJECT
public:
    static ModuleProblems& instance();
    void add(const QString& text);
    // The problems not yet taken, and none left after.
    QStringList take();
    // Whether a module has failed in this process, taken or not: what was read without it
    // is incomplete and must not be kept for later runs.
    bool occurred() const { return occurred_; }

Q_SIGNALS:
    // A problem was added (from whichever thread loaded the module): connect queued.
    void added();

private:
    ModuleProblems() = default;
    QMutex mutex_;
    QStringList pending_;
    std::atomic<bool> occurred_{false};
};
