// The sleep inhibitor against a stand-in for logind on a private bus.
#include "platform/SleepInhibitor.h"
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtConcurrent>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

// How many write ends of the pipe read at `readEnd` the process `pid` ("self" for this one)
// has open, as its descriptor table in /proc lists them.
int writeEnds(int readEnd, const QByteArray& pid) {
    struct stat pipe {};
    if (::fstat(readEnd, &pipe) != 0) return -1;
    const QByteArray fds = "/proc/" + pid + "/fd";
    DIR* dir = ::opendir(fds.constData());
    if (!dir) return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        struct stat st {};
        if (::stat((fds + '/' + entry->d_name).constData(), &st) != 0 || st.st_ino != pipe.st_ino ||
            st.st_dev != pipe.st_dev)
            continue;
        QFile info(QString::fromLatin1("/proc/" + pid + "/fdinfo/" + entry->d_name));
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("flags:") && (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) == O_WRONLY) ++count;
    }
    ::closedir(dir);
    return count;
}
}  // namespace

TEST(SleepInhibitor, HeldWhileItLivesAndReleasedWhenItGoes) {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    bus.start(daemon, {"--session", "--nofork", "--print-address"});
    // Its address is one whole line, which a loaded machine may take a while to print.
    while (!bus.canReadLine() && bus.waitForReadyRead(30000)) {}
    ASSERT_TRUE(bus.canReadLine());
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
    // logind sees the lock end once every copy of the descriptor is closed. Besides the
    // inhibitor's own, the bus daemon and this process's bus threads (the stand-in answers
    // from here) each held one while they passed the reply on, and close it in their own
    // time, which on a loaded machine can come after the inhibitor has gone. Once only the
    // inhibitor's copy is left, its going has to end the lock there and then.
    const QByteArray daemonPid = QByteArray::number(bus.processId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return writeEnds(logind.readEnd, "self") + writeEnds(logind.readEnd, daemonPid) == 1; }, 5000));
    EXPECT_FALSE(released(logind.readEnd));
    inhibitor.reset();
    EXPECT_EQ(writeEnds(logind.readEnd, "self"), 0);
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
