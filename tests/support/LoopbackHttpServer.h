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
// then closes it, and keeps what it was sent. Besides fixed bodies it can stream a body of
// any size, made as it goes (its own memory stays flat), and drip a body out a byte at a
// time. Runs on the thread that made it, from its event loop.
class LoopbackHttpServer : public QObject {
public:
    struct Response {
        Response(int status = 200, QByteArray body = {}, QByteArray location = {}, qint64 bodyBytesSent = -1)
            : status(status), body(std::move(body)), location(std::move(location)), bodyBytesSent(bodyBytesSent) {}
        int status;
        QByteArray body;
        QByteArray location;   // the Location header of a redirect
        qint64 bodyBytesSent;  // sends only this much of the body, then closes; -1 for all
        qint64 streamed = -1;   // when set, the body is this many bytes made on the fly
        qint64 announced = -1;  // the Content-Length header when it differs from what is sent
        static constexpr qint64 unannounced = -2;  // as `announced`: no Content-Length at all
        int dripEveryMs = 0;    // when set, the body goes out one byte this often
        QByteArray encoding;    // the Content-Encoding header of a body sent compressed

        // `bytes` of filler sent as fast as the client takes them, announced as `announced`
        // bytes (-1: as many as are sent; `unannounced`: the end of the body is the end of
        // the connection).
        static Response stream(qint64 bytes, qint64 announced = -1) {
            Response r(200);
            r.streamed = bytes;
            r.announced = announced;
            return r;
        }
        // `body` repeated `times` times, compressed with gzip and sent so, as "Content-Encoding: gzip".
        static Response gzipped(const QByteArray& body, int times = 1);
        // `body` as it is, announced as "Content-Encoding: `encoding`".
        static Response encoded(QByteArray body, QByteArray encoding) {
            Response r(200, std::move(body));
            r.encoding = std::move(encoding);
            return r;
        }
        // `body` sent one byte every `everyMs` milliseconds, announced whole.
        static Response drip(QByteArray body, int everyMs, int status = 200) {
            Response r(status, std::move(body));
            r.dripEveryMs = everyMs;
            return r;
        }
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
    static void pump(QTcpSocket* socket, qint64 bytes);
    static void drip(QTcpSocket* socket, const QByteArray& body, int everyMs);

    QTcpServer server_;
    QMap<QString, Response> routes_;
    QStringList requests_;
    std::vector<Received> received_;
};
