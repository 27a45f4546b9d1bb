#include "LoopbackHttpServer.h"
#include <QTcpSocket>
#include <QVariant>
#include <optional>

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

// The request in `bytes` once its head and its whole body (by Content-Length) are in.
std::optional<LoopbackHttpServer::Received> complete(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    LoopbackHttpServer::Received r;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    r.requestLine = lines.value(0).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = r.headers.value("content-length").toLongLong();
    if (bytes.size() < end + 4 + length) return std::nullopt;
    r.body = bytes.mid(end + 4, length);
    return r;
}
}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto* bytes = new QByteArray;
            connect(socket, &QObject::destroyed, [bytes] { delete bytes; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, bytes] {
                if (socket->property("answered").toBool()) return;
                *bytes += socket->readAll();
                if (auto request = complete(*bytes)) {
                    socket->setProperty("answered", true);
                    answer(socket, *request);
                }
            });
        }
    });
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path));
}

void LoopbackHttpServer::serve(const QString& path, Response response) { routes_[path] = response; }

void LoopbackHttpServer::answer(QTcpSocket* socket, const Received& request) {
    received_.push_back(request);
    const QList<QByteArray> words = request.requestLine.split(' ');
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
