#include "LoopbackHttpServer.h"
#include <QTcpSocket>

namespace {
QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto* request = new QByteArray;
            connect(socket, &QObject::destroyed, [request] { delete request; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                if (request->contains("\r\n\r\n")) return;  // answered already
                *request += socket->readAll();
                if (request->contains("\r\n\r\n")) answer(socket, *request);
            });
        }
    });
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path));
}

void LoopbackHttpServer::serve(const QString& path, Response response) { routes_[path] = response; }

void LoopbackHttpServer::answer(QTcpSocket* socket, const QByteArray& request) {
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromUtf8(words[1]).mid(1) : QString();
    requests_ << path;
    const Response response = routes_.value(path, Response(404, "no such file"));
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                      "\r\nConnection: close\r\n";
    if (!response.location.isEmpty()) head += "Location: " + response.location + "\r\n";
    socket->write(head + "\r\n");
    socket->write(response.bodyBytesSent < 0 ? response.body : response.body.left(response.bodyBytesSent));
    socket->disconnectFromHost();
}
