#pragma once
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <vector>

// A tiny HTTP/1.1 server on 127.0.0.1 for tests of the updater and the website client: it
// answers each request from a table of paths (404 for the rest), one answer per connection,
// then closes it, and keeps what it was sent. Runs on the thread that made it, from its
// event loop.
class LoopbackHttpServer : public QObject {
public:
    struct Response {
        Response(int status = 200, QByteArray body = {}, QByteArray location = {}, qint64 bodyBytesSent = -1)
            : status(status), body(std::move(body)), location(std::move(location)), bodyBytesSent(bodyBytesSent) {}
        int status;
        QByteArray body;
        QByteArray location;   // the Location header of a redirect
        qint64 bodyBytesSent;  // sends only this much of the body, then closes; -1 for all
    };

    LoopbackHttpServer();
    QUrl url(const QString& path) const;
    void serve(const QString& path, Response response);
    void serve(const QString& path, const QByteArray& body) { serve(path, Response(200, body)); }
    // The paths asked for, in order.
    const QStringList& requests() const { return requests_; }
    // The requests as they arrived, in order.
    struct Received {
        QByteArray requestLine;                // "POST /api/app/feedback HTTP/1.1"
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    const std::vector<Received>& received() const { return received_; }

private:
    void answer(class QTcpSocket* socket, const Received& request);

    QTcpServer server_;
    QMap<QString, Response> routes_;
    QStringList requests_;
    std::vector<Received> received_;
};
