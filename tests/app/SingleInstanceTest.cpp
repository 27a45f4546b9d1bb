// A later launch hands over to the running copy over its socket: the folder it was given
// arrives whole, whatever its name holds; a message that is not known is dropped.
#include "app/SingleInstance.h"
#include "TestFolder.h"
#include <QLocalSocket>
#include <QTest>
#include <gtest/gtest.h>

// Both ends live in this process, so the waits also run the event loop that lets the listener
// receive.
TEST(SingleInstance, TheFolderOfALaterLaunchArrivesWhole) {
    TestFolder dir;
    const QString socket = dir.file("q.socket");
    SingleInstance running;
    std::vector<std::optional<QString>> received;
    ASSERT_TRUE(running.listen([&](const std::optional<QString>& folder) { received.push_back(folder); }, socket));

    // No folder at all, a mounted card, a name with a space, newline and URL characters, and a
    // path of 4,001 characters, which is 8,001 bytes in UTF-8.
    const std::optional<QString> handed[] = {
        std::nullopt,
        QString("/media/u/EOS_DIGITAL"),
        QString("/media/u/a b\nc#?%20%é/DCIM"),
        QString("/") + QString(4000, u'é'),
    };
    for (const auto& folder : handed) {
        SCOPED_TRACE(folder ? folder->left(40).toStdString() : "none");
        // Waiting for the count to grow ensures that back() is this handover and not the one
        // before.
        const size_t before = received.size();
        ASSERT_TRUE(SingleInstance::handOver(folder, socket));
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() > before; }, 5000));
        EXPECT_EQ(received.back(), folder);
    }

    // A bare path, a web address, a command without a newline and a message of 70,005 bytes.
    for (const QByteArray& unknown : {QByteArray("open /media/u/EOS_DIGITAL\n"), QByteArray("open http://x/\n"),
                                      QByteArray("raise"), QByteArray("open ") + QByteArray(70000, 'a')}) {
        SCOPED_TRACE(unknown.left(40).toStdString());
        QLocalSocket peer;
        peer.connectToServer(socket);
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(unknown);
        peer.waitForBytesWritten(1000);
        QTest::qWait(100);
        peer.disconnectFromServer();
    }
    // A dropped message gives no signal to wait for, so time is allowed before checking that the
    // count is still four.
    QTest::qWait(100);
    EXPECT_EQ(received.size(), std::size(handed));
}
