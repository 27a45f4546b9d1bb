#pragma once
#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a closed terminal, an ended session) as a Qt signal on the
// thread the object lives on (the main thread), so the program can end its work in order
// instead of being cut off in the middle of a write. The handler does only what a handler may: it writes the signal's number to one
// end of a socket pair, and a notifier reads it in the event loop. One at a time in a
// process; while it lives the three signals no longer end the process by themselves, and
// when it goes what they did before is back. A SIGHUP the program was started with
// ignored (nohup) stays ignored.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket pair or the handlers could not be set up: the default stays.
    bool installed() const { return notifier_ != nullptr; }
    // "SIGTERM", "SIGINT", "SIGHUP": how a report names the signal that stopped a run.
    static QString name(int signal);
    // The status of a run that a signal stopped before it was done, as a shell gives it for
    // a process the signal ended: 128 + the signal's number.
    static int stoppedStatus(int signal) { return 128 + signal; }

Q_SIGNALS:
    void received(int signal);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};
