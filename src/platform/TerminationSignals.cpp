#include "platform/TerminationSignals.h"
#include <QSocketNotifier>
#include <QString>
#include <cstring>
#include <csignal>
#include <iterator>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Made once and kept for the process's life: a handler still running on another thread
// as the object goes must never write to a descriptor number that has been reused.
int ends[2] = {-1, -1};  // [0] read in the event loop, [1] written by the handler
bool taken = false;
constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
// What each signal did before the object took it, put back when it goes.
struct sigaction before[std::size(handled)] = {};

void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Non-blocking: with the socket full, the signals already waiting say enough.
    [[maybe_unused]] const ssize_t written = ::write(ends[1], &number, 1);
    errno = saved;
}

// Takes each signal, except a SIGHUP that was ignored: started with nohup, the program
// was asked to outlive its terminal. (A script's background job has SIGINT ignored too,
// and is still stopped by it in order, as it always was.)
void takeSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        const bool got = ::sigaction(handled[i], nullptr, &before[i]) == 0;
        if (got && handled[i] == SIGHUP && before[i].sa_handler == SIG_IGN) continue;
        ::sigaction(handled[i], &action, nullptr);
    }
}

void giveBack() {
    for (std::size_t i = 0; i < std::size(handled); ++i) ::sigaction(handled[i], &before[i], nullptr);
}
}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (taken) return;
    if (ends[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        ends[0] = ends[1] = -1;
        return;
    }
    taken = true;
    notifier_ = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    takeSignals();
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    giveBack();
    delete notifier_;
    // What arrived but was not read is not this object's any more.
    unsigned char number = 0;
    while (::read(ends[0], &number, 1) == 1) {}
    taken = false;
}

void TerminationSignals::readPending() {
    unsigned char number = 0;
    while (::read(ends[0], &number, 1) == 1) Q_EMIT received(number);
}

QString TerminationSignals::name(int signal) {
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QLatin1String(abbreviation) : QStringLiteral("signal %1").arg(signal);
}
