#include "platform/TerminationSignals.h"
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {
void (*action(int signal))(int) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}
bool defaultAction(int signal) { return action(signal) == SIG_DFL; }
}  // namespace

// A signal to end (SIGTERM, Ctrl-C, a closed terminal) arrives as a Qt signal in the event
// loop and the process goes on; only one object handles them at a time, and with it gone
// the default action is back.
TEST(TerminationSignals, ArriveInTheEventLoopAndLeaveTheDefaultBehind) {
    {
        TerminationSignals ending;
        ASSERT_TRUE(ending.installed());
        EXPECT_FALSE(TerminationSignals().installed());
        QSignalSpy received(&ending, &TerminationSignals::received);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_EQ(received.count(), 0);  // nothing happens inside the handler
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 3; }, 2000));
        EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(received.at(1).at(0).toInt(), SIGINT);
        EXPECT_EQ(received.at(2).at(0).toInt(), SIGHUP);
        ASSERT_EQ(::raise(SIGTERM), 0);  // arrived but never read before it goes
    }
    EXPECT_TRUE(defaultAction(SIGTERM));
    EXPECT_TRUE(defaultAction(SIGINT));
    EXPECT_TRUE(defaultAction(SIGHUP));
    TerminationSignals again;
    ASSERT_TRUE(again.installed());
    QSignalSpy received(&again, &TerminationSignals::received);
    QTest::qWait(50);
    EXPECT_EQ(received.count(), 0);
}

// Started with SIGHUP ignored (nohup), the program keeps ignoring it: a closed terminal
// does not end a run the user detached from it. The others are still taken, even ignored
// (a script's background job has SIGINT ignored).
TEST(TerminationSignals, LeaveAHangUpIgnoredAtStartIgnored) {
    ASSERT_NE(::signal(SIGHUP, SIG_IGN), SIG_ERR);
    ASSERT_NE(::signal(SIGINT, SIG_IGN), SIG_ERR);
    {
        TerminationSignals ending;
        ASSERT_TRUE(ending.installed());
        EXPECT_EQ(action(SIGHUP), SIG_IGN);
        QSignalSpy received(&ending, &TerminationSignals::received);
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 2000));
        QTest::qWait(50);
        ASSERT_EQ(received.count(), 1);
        EXPECT_EQ(received.at(0).at(0).toInt(), SIGINT);
    }
    EXPECT_EQ(action(SIGHUP), SIG_IGN);
    EXPECT_EQ(action(SIGINT), SIG_IGN);  // as it was before
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}
