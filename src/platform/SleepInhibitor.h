#pragma once
#include <QString>

// Keeps the computer from sleeping or idling into suspend while it is held: a "sleep:idle"
// block lock from logind on the system bus, else the desktop portal's inhibit request.
// Released when it goes. It never fails: where neither service answers, it says so once
// on the log and holds nothing. Any thread; asks the bus synchronously (2 s at most).
class SleepInhibitor {
public:
    explicit SleepInhibitor(const QString& reason);
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    bool held() const { return fd_ >= 0 || !portalRequest_.isEmpty(); }

private:
    bool fromLogind(const QString& reason, QString& why);
    bool fromPortal(const QString& reason, QString& why);

    int fd_ = -1;             // logind's lock: closing it releases the lock
    QString portalRequest_;   // the portal's request object: closing it releases
};
