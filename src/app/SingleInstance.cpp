#include "app/SingleInstance.h"
#include "platform/RuntimeFolder.h"
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <unistd.h>

namespace {
// One line: "raise", or "open " and the folder's percent-encoded file address, which
// holds no line break whatever the folder's name.
const QByteArray raiseMessage = QByteArrayLiteral("raise\n");
const QByteArray openWord = QByteArrayLiteral("open ");
constexpr qint64 longestMessage = 64 * 1024;  // a folder path of 4096 bytes, each encoded in three

QByteArray messageFor(const std::optional<QString>& cardOrFolder) {
    if (!cardOrFolder) return raiseMessage;
    return openWord + QUrl::fromLocalFile(*cardOrFolder).toEncoded() + '\n';
}

// What a message hands over; false for one that is not known.
bool read(const QByteArray& line, std::optional<QString>& cardOrFolder) {
    if (line == raiseMessage) {
        cardOrFolder.reset();
        return true;
    }
    if (!line.startsWith(openWord) || !line.endsWith('\n')) return false;
    const QUrl url = QUrl::fromEncoded(line.mid(openWord.size()).chopped(1), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty()) return false;
    cardOrFolder = url.toLocalFile();
    return true;
}
}  // namespace

QString SingleInstance::socketPath() {
    return runtimeFolder() + QStringLiteral("/quillmoor-%1.socket").arg(getuid());
}

bool SingleInstance::handOver(const std::optional<QString>& cardOrFolder, const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(500)) return false;
    socket.write(messageFor(cardOrFolder));
    const bool sent = socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::listen(Handler onHandOver, const QString& path) {
    server_ = new QLocalServer(this);
    // Only this user may connect, whatever the folder's own permissions are.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        // A socket left by a copy that crashed: nobody answers on it, so it can go.
        if (server_->serverError() != QAbstractSocket::AddressInUseError || handOver(std::nullopt, path))
            return false;
        QLocalServer::removeServer(path);
        if (!server_->listen(path)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this, onHandOver] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [peer, onHandOver] {
                // Only the known messages are acted on; anything else is dropped.
                if (!peer->canReadLine()) {
                    if (peer->bytesAvailable() > longestMessage) peer->abort();
                    return;
                }
                std::optional<QString> cardOrFolder;
                if (read(peer->readLine(longestMessage + 1), cardOrFolder) && onHandOver) onHandOver(cardOrFolder);
                peer->abort();
            });
        }
    });
    return true;
}
