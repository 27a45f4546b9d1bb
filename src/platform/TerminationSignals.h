#pragma once
#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT as a Qt signal on the thread the object lives on (the main thread),
// so the program can end its work in order instead of being cut off in the middle of a
// write. The handler does only what a handler may: it writes the signal's number to one
// end of a socket pair, and a notifier reads it in the event loop. One at a time in a
// process; while it lives the two signals no longer end the process by themselves, and
// when it goes their default action is back.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket pair or the handlers could not be set up: the default stays.
    bool installed() const { return notifier_ != nullptr; }

Q_SIGNALS:
    void received(int signal);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};
