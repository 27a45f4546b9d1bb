#include "platform/TerminationSignals.h"
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {
bool defaultAction(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}
}  // namespace

// A signal to end arrives as a Qt signal in the event loop and the process goes on; only
// one object handles them at a time, and with it gone the default action is back.
TEST(TerminationSignals, ArriveInTheEventLoopAndLeaveTheDefaultBehind) {
    {
        TerminationSignals ending;
        ASSERT_TRUE(ending.installed());
        EXPECT_FALSE(TerminationSignals().installed());
        QSignalSpy received(&ending, &TerminationSignals::received);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        EXPECT_EQ(received.count(), 0);  // nothing happens inside the handler
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 2000));
        EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(received.at(1).at(0).toInt(), SIGINT);
        ASSERT_EQ(::raise(SIGTERM), 0);  // arrived but never read before it goes
    }
    EXPECT_TRUE(defaultAction(SIGTERM));
    EXPECT_TRUE(defaultAction(SIGINT));
    TerminationSignals again;
    ASSERT_TRUE(again.installed());
    QSignalSpy received(&again, &TerminationSignals::received);
    QTest::qWait(50);
    EXPECT_EQ(received.count(), 0);
}
