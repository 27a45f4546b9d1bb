#pragma once
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A tiny HTTP/1.1 server on 127.0.0.1 for the updater's tests: it answers each GET from a
// table of paths (404 for the rest), one answer per connection, then closes it. Runs on the
// thread that made it, from its event loop.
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

private:
    void answer(class QTcpSocket* socket, const QByteArray& request);

    QTcpServer server_;
    QMap<QString, Response> routes_;
    QStringList requests_;
};
