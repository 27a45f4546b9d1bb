#include "platform/ChildProcesses.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Polls until `done` holds or five seconds have passed.
template <typename F> bool within5s(F done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000) return false;
        QThread::msleep(20);
    }
    return true;
}
}  // namespace

// A launcher that detaches what it starts (QProcess::startDetached forks twice, as desktop
// launchers do) leaves an orphan; adopted, it is found by its argument and ended.
TEST(ChildProcesses, FindsAndEndsADetachedProgramItStarted) {
    ASSERT_TRUE(ChildProcesses::adoptOrphans());
    const QString marker = QStringLiteral("quillmoor-child-test-%1").arg(getpid());
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30; :"), marker}));

    std::vector<pid_t> found;
    ASSERT_TRUE(within5s([&] { return !(found = ChildProcesses::withArgument(marker)).empty(); }));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(ChildProcesses::terminate(found[0]));
    int status = 0;
    ASSERT_EQ(waitpid(found[0], &status, 0), found[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(ChildProcesses::withArgument(marker).empty());
    // Its own "sleep" child, orphaned now, is another process: adopted, not signalled.
    for (pid_t orphan : ChildProcesses::withArgument(QStringLiteral("30"))) {
        ::kill(orphan, SIGKILL);
        waitpid(orphan, nullptr, 0);
    }
}

// Nothing that is not a child of this process is ever signalled.
TEST(ChildProcesses, RefusesProcessesThatAreNotItsChildren) {
    EXPECT_FALSE(ChildProcesses::terminate(1));
    EXPECT_FALSE(ChildProcesses::terminate(getpid()));
    EXPECT_FALSE(ChildProcesses::terminate(getppid()));
    EXPECT_TRUE(ChildProcesses::withArgument(QStringLiteral("no-such-argument-anywhere")).empty());
}
