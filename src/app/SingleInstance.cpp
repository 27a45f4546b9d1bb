#include "app/SingleInstance.h"
#include "platform/RuntimeFolder.h"
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
const QByteArray raiseMessage = QByteArrayLiteral("raise\n");
}

QString SingleInstance::socketPath() {
    return runtimeFolder() + QStringLiteral("/quillmoor-%1.socket").arg(getuid());
}

bool SingleInstance::raiseRunning(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(500)) return false;
    socket.write(raiseMessage);
    const bool sent = socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::listen(std::function<void()> onRaise, const QString& path) {
    server_ = new QLocalServer(this);
    // Only this user may connect, whatever the folder's own permissions are.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        // A socket left by a copy that crashed: nobody answers on it, so it can go.
        if (server_->serverError() != QAbstractSocket::AddressInUseError || raiseRunning(path))
            return false;
        QLocalServer::removeServer(path);
        if (!server_->listen(path)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this, onRaise] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [peer, onRaise] {
                // Only the one known message is acted on; anything else is dropped.
                if (!peer->canReadLine()) {
                    if (peer->bytesAvailable() > 64) peer->abort();
                    return;
                }
                if (peer->readLine(64) == raiseMessage && onRaise) onRaise();
                peer->abort();
            });
        }
    });
    return true;
}
