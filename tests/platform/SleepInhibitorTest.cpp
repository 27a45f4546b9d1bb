// The sleep inhibitor against a stand-in for logind on a private bus.
#include "platform/SleepInhibitor.h"
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtConcurrent>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
// Answers Inhibit as logind does: a descriptor whose closing ends the lock. The test keeps
// the other end of the pipe and sees the lock end when every write end is closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    int readEnd = -1;
    QStringList asked;
public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
        asked = {what, who, why, mode};
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return {};
        readEnd = ends[0];
        ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
        QDBusUnixFileDescriptor fd(ends[1]);  // a copy of its own
        ::close(ends[1]);
        return fd;
    }
};

// "held" while the write end is open somewhere; "released" once reading gives end of file.
bool released(int readEnd) {
    char c;
    return ::read(readEnd, &c, 1) == 0;
}
}  // namespace

TEST(SleepInhibitor, HeldWhileItLivesAndReleasedWhenItGoes) {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    bus.start(daemon, {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QByteArray address = bus.readLine().trimmed();
    // This process's system bus is the private one, which has no portal either.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillmoor-test-bus");
    QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), "fake-logind");
    ASSERT_TRUE(service.isConnected());
    FakeLogind logind;
    ASSERT_TRUE(service.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.login1"));

    // Taken off the main thread, as the import run does, while this thread answers.
    auto taking = QtConcurrent::run([] { return new SleepInhibitor("Importing photos from EOS_DIGITAL"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return taking.isFinished(); }, 5000));
    std::unique_ptr<SleepInhibitor> inhibitor(taking.result());
    EXPECT_TRUE(inhibitor->held());
    EXPECT_EQ(logind.asked, QStringList({"sleep:idle", "Quillmoor", "Importing photos from EOS_DIGITAL", "block"}));
    ASSERT_GE(logind.readEnd, 0);
    EXPECT_FALSE(released(logind.readEnd));
    inhibitor.reset();
    EXPECT_TRUE(released(logind.readEnd));
    ::close(logind.readEnd);

    // Without the service the import goes on unguarded.
    service.unregisterService("org.freedesktop.login1");
    auto unguarded = QtConcurrent::run([] { return SleepInhibitor("x").held(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return unguarded.isFinished(); }, 5000));
    EXPECT_FALSE(unguarded.result());
    bus.kill();
    bus.waitForFinished();
}

#include "SleepInhibitorTest.moc"
