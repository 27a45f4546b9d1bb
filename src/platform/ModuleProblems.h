#pragma once
#include <QMutex>
#include <QObject>
#include <QStringList>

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

Q_SIGNALS:
    // A problem was added (from whichever thread loaded the module): connect queued.
    void added();

private:
    ModuleProblems() = default;
    QMutex mutex_;
    QStringList pending_;
};
