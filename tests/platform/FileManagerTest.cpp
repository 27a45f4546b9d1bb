// Show in File Manager against a stand-in file manager on a private bus, and without one.
#include "platform/FileManager.h"
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Answers ShowItems as Nautilus or Dolphin do, remembering what it was asked.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    std::vector<QStringList> shown;
public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

struct PrivateBus {
    QProcess daemon;
    QString address;
    bool start() {
        const QString exe = QStandardPaths::findExecutable("dbus-daemon");
        if (exe.isEmpty()) return false;
        daemon.start(exe, {"--session", "--nofork", "--print-address"});
        if (!daemon.waitForReadyRead(5000)) return false;
        address = QString::fromUtf8(daemon.readLine().trimmed());
        return true;
    }
    ~PrivateBus() {
        daemon.kill();
        daemon.waitForFinished();
    }
};
}  // namespace

TEST(FileManager, FileUrisEncodeWhatWouldEndOrChangeThePath) {
    const struct {
        QString path, uri;
    } table[] = {
        {"/p/IMG_0001.CR3", "file:///p/IMG_0001.CR3"},
        {"/p/x#1.jpg", "file:///p/x%231.jpg"},
        {"/p/100%.jpg", "file:///p/100%25.jpg"},
        {"/p/what?.jpg", "file:///p/what%3F.jpg"},
        {"/p/a b.jpg", "file:///p/a%20b.jpg"},
        {"/p/Å.jpg", "file:///p/%C3%85.jpg"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(FileManager::fileUris({row.path}), QStringList{row.uri});
    }
}

TEST(FileManager, AsksTheFileManagerOnceElseOpensEachFolderOnce) {
    PrivateBus bus;
    if (!bus.start()) GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, "fake-file-manager");
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, "reveal-client");
    ASSERT_TRUE(service.isConnected() && client.isConnected());
    QStringList opened;
    auto opener = [&opened](const QString& folder) { opened << folder; };

    // Nothing answers on the bus: each folder of the files opens, once, in order.
    FileManager::reveal({"/p/a/x#1.jpg", "/p/b/y.jpg", "/p/a/z.jpg"}, client, opener);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 6000));
    EXPECT_EQ(opened, QStringList({"/p/a", "/p/b"}));

    FakeFileManager fileManager;
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    opened.clear();
    FileManager::reveal({"/p/a/x#1.jpg", "/p/b/y.jpg"}, client, opener);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.empty(); }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(fileManager.shown.size(), 1u);
    EXPECT_EQ(fileManager.shown[0], QStringList({"file:///p/a/x%231.jpg", "file:///p/b/y.jpg"}));
    EXPECT_TRUE(opened.isEmpty());

    // Nothing to show: nobody is asked.
    FileManager::reveal({}, client, opener);
    QTest::qWait(100);
    EXPECT_EQ(fileManager.shown.size(), 1u);
    EXPECT_TRUE(opened.isEmpty());
}

#include "FileManagerTest.moc"
