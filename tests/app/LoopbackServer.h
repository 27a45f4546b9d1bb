/*
 * Everything runs on signals, so the test's event loop must turn for a request to be read and
 * answered. Bytes gather per socket until the headers and the announced body are complete; then
 * the request is stored and the current reply is sent. Set the reply before the request arrives.
 */
#pragma once
// A small HTTP server on 127.0.0.1 inside the test: it records every request it is sent
// and answers each with the reply it was given, then closes the connection.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <vector>

class LoopbackServer : public QObject {
public:
    struct Request {
        QByteArray requestLine;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        // A body that is no JSON object gives an empty object, not an error.
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders;  // whole lines, each ending "\r\n"
    };

    LoopbackServer() {
        // Port 0 lets the system pick a free one, so addresses must come from base() or port().
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all are taken.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // "http://127.0.0.1:<port>" followed by `path`.
    QByteArray base(const QByteArray& path = {}) const {
        return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()) + path;
    }
    quint16 port() const { return server_.serverPort(); }
    void close() { server_.close(); }

    Reply reply;
    std::vector<Request> requests;

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request r;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        r.requestLine = lines.value(0).trimmed();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without a Content-Length this is 0, and the request is complete at the blank line.
        const qsizetype length = r.headers.value("content-length").toLongLong();
        // With the blank line at 100 and a length of 20, 124 bytes are needed.
        if (buffer.size() < end + 4 + length) return;
        r.body = buffer.mid(end + 4, length);
        // This ends the life of `buffer`, so the body is copied out first.
        pending_.remove(socket);
        requests.push_back(r);
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Reply\r\nContent-Length: " +
                      QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n" +
                      reply.extraHeaders + "\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> pending_;
};
