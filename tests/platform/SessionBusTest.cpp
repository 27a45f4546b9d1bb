#include "platform/SessionBus.h"
#include "TestFolder.h"
#include <QFile>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
// A listening socket at `path`, as a session's bus has in its runtime folder.
int listenAt(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return fd;
}
}  // namespace

// Only a session that has a bus is asked: where none is configured the connection is simply
// not connected, at once, and no bus is started (which could hang the asking thread).
TEST(SessionBus, UsedOnlyWhereTheSessionHasOne) {
    TestFolder dir;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    EXPECT_FALSE(SessionBus::configured());
    EXPECT_FALSE(SessionBus::connection().isConnected());

    QFile plain(dir.file("bus"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(SessionBus::configured());  // a file of that name is not a bus
    ASSERT_TRUE(plain.remove());

    const int socket = listenAt(dir.file("bus"));
    ASSERT_GE(socket, 0);
    EXPECT_TRUE(SessionBus::configured());
    ::close(socket);

    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillmoor-test-bus");
    EXPECT_TRUE(SessionBus::configured());
    EXPECT_FALSE(SessionBus::connection().isConnected());
}
