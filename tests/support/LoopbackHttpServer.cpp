/*
 * Answers HTTP requests on the loopback address with replies stored by path. Each connection
 * gathers bytes until complete() finds a whole request; answer() then records it, looks up its
 * path and writes the head. The body follows in one write, in blocks through pump() or byte by
 * byte through drip(), and then the server closes the connection. This runs on Qt signals, so the
 * owning thread must keep its event loop turning while a client waits.
 */
#include "LoopbackHttpServer.h"
#include <QTcpSocket>
#include <QTimer>
#include <QVariant>
#include <zlib.h>
#include <algorithm>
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
    // Without a Content-Length header this is 0, and the request is complete at the blank line.
    const qsizetype length = r.headers.value("content-length").toLongLong();
    // With the blank line found at 100 and a length of 20, 124 bytes must have arrived.
    if (bytes.size() < end + 4 + length) return std::nullopt;
    r.body = bytes.mid(end + 4, length);
    return r;
}
}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    // No port is given, so the system picks a free one and url() reads it back.
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // One request can arrive over several readyRead signals, so its bytes gather here
            // until the socket is destroyed.
            auto* bytes = new QByteArray;
            connect(socket, &QObject::destroyed, [bytes] { delete bytes; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, bytes] {
                // One answer per connection: whatever arrives after the first whole request is
                // ignored.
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

LoopbackHttpServer::Response LoopbackHttpServer::Response::gzipped(const QByteArray& body, int times) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);  // 15 + 16: gzip
    QByteArray out;
    char block[1 << 16];
    for (int n = 1; n <= times; ++n) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
        z.avail_in = uInt(body.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(block);
            z.avail_out = sizeof block;
            // Only the last repetition finishes the stream, so the copies of the body form one
            // gzip member and are never laid out uncompressed together.
            deflate(&z, n == times ? Z_FINISH : Z_NO_FLUSH);
            // A completely filled block means deflate may hold more output, so the loop goes round
            // again.
            out.append(block, qsizetype(sizeof block - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return encoded(out, "gzip");
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path));
}

void LoopbackHttpServer::serve(const QString& path, Response response) { routes_[path] = response; }

void LoopbackHttpServer::answer(QTcpSocket* socket, const Received& request) {
    received_.push_back(request);
    const QList<QByteArray> words = request.requestLine.split(' ');
    // "GET /feed.json HTTP/1.1" gives "feed.json", the form serve() uses as its key.
    const QString path = words.size() > 1 ? QString::fromUtf8(words[1]).mid(1) : QString();
    requests_ << path;
    const Response response = routes_.value(path, Response(404, "no such file"));
    const qint64 length = response.streamed >= 0 ? response.streamed : response.body.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) +
                      "\r\nConnection: close\r\n";
    // The announced length may differ from what is sent, or be left out, so that a test can
    // imitate a broken download.
    if (response.announced != Response::unannounced)
        head += "Content-Length: " + QByteArray::number(response.announced >= 0 ? response.announced : length) +
                "\r\n";
    if (!response.location.isEmpty()) head += "Location: " + response.location + "\r\n";
    if (!response.encoding.isEmpty()) head += "Content-Encoding: " + response.encoding + "\r\n";
    socket->write(head + "\r\n");
    if (response.streamed >= 0) return pump(socket, response.streamed);
    if (response.dripEveryMs > 0) return drip(socket, response.body, response.dripEveryMs);
    // A bodyBytesSent of 0 or more cuts the body short; disconnectFromHost() still sends what is
    // waiting before it closes.
    socket->write(response.bodyBytesSent < 0 ? response.body : response.body.left(response.bodyBytesSent));
    socket->disconnectFromHost();
}

void LoopbackHttpServer::pump(QTcpSocket* socket, qint64 bytes) {
    // Only a little is ever waiting in the socket: the next block goes once the last has gone.
    static const QByteArray block(1 << 20, 'q');
    // On the heap because the connected copy of refill and the direct call below must count down
    // the same number.
    auto* left = new qint64(bytes);
    connect(socket, &QObject::destroyed, [left] { delete left; });
    const auto refill = [socket, left] {
        // A block is added only while less than one is waiting, so under 2 MiB is queued at a
        // time.
        while (*left > 0 && socket->bytesToWrite() < block.size()) {
            const qint64 n = std::min<qint64>(*left, block.size());
            socket->write(block.constData(), n);
            *left -= n;
        }
        // Reached again through bytesWritten, so the connection closes only once the last byte has
        // left the queue.
        if (*left == 0 && socket->bytesToWrite() == 0) socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

void LoopbackHttpServer::drip(QTcpSocket* socket, const QByteArray& body, int everyMs) {
    // The socket owns the timer, so a client that leaves early ends the drip and frees its
    // counter.
    auto* timer = new QTimer(socket);
    auto* sent = new qsizetype(0);
    connect(timer, &QObject::destroyed, [sent] { delete sent; });
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent < body.size()) socket->write(body.mid((*sent)++, 1));
        // The last byte and the close share a tick: 100 bytes at 200 ms take about 20 seconds. An
        // empty body closes at the first tick.
        if (*sent == body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(everyMs);
}
