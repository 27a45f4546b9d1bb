#pragma once
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class ContentDecoder;

// One network reply held to bounds that fit its purpose: at most `mostBytes` of body (as
// decoded: a gzip body is inflated here, and stopped at the bound), and
// the whole exchange (connecting, sending, every byte of the answer) over by `deadline`,
// however slowly the bytes trickle in. The body is handed on through `arrived` as it comes
// and never gathered here, and the network layer reads only a small buffer ahead of it, so
// memory stays flat whatever the size. Past either bound, or when the reader gives up
// (`stop`), the reply is aborted at once.
//
// Reports once, from the event loop, through `finished`: an empty text when the whole answer
// arrived (whatever its HTTP status, which is the reader's to judge), else a sentence saying
// what went wrong: too long, too slow, a redirect loop, a redirect to an address that isn't
// http or https (named), or the network's own error with the address it is about. Which
// redirects are followed is the request's policy. Main thread; takes the reply over and
// deletes it; delete this object with deleteLater when inside one of its signals.
class BoundedReply : public QObject {
    Q_OBJECT
public:
    struct Bounds {
        qint64 mostBytes;
        std::chrono::milliseconds deadline;
    };

    // Readies a request for a bounded reply: over HTTP/1.1, where the network layer stops
    // reading once its small buffer is full (its HTTP/2 keeps taking whatever the server sends).
    static void prepare(QNetworkRequest& request);

    // `reply` must come from a request readied by `prepare`.
    BoundedReply(QNetworkReply* reply, Bounds bounds, QObject* parent = nullptr);
    ~BoundedReply() override;

    // The reply while it runs and after it has reported; null once cancelled.
    QNetworkReply* reply() const { return reply_; }
    // The HTTP status of the answer, or 0 before one arrived.
    int status() const;
    // The kind of failure `finished` reported: the network's own, or TimeoutError past the
    // deadline, OperationCanceledError after `stop` or too many bytes; NoError on success.
    QNetworkReply::NetworkError failure() const { return failure_; }

    // Aborts the exchange and reports `error` (the reader could not keep what arrived).
    void stop(const QString& error);
    // Aborts the exchange without a report.
    void cancel();

    // "2", "0.5" or "20" seconds, for messages about a deadline.
    static QString seconds(std::chrono::milliseconds duration);

Q_SIGNALS:
    void arrived(const QByteArray& chunk);
    void finished(const QString& error);

private:
    void take();
    void checkAnnouncedLength();
    void end();
    void report(const QString& error, QNetworkReply::NetworkError failure);
    QString tooLongText() const;
    QString loopText() const;
    QString refusedRedirectText() const;
    QString damagedText() const;
    QString networkText() const;
    bool pass(const QByteArray& piece);

    QPointer<QNetworkReply> reply_;
    QNetworkRequest asked_;  // as it was made, before any redirect
    Bounds bounds_;
    QTimer deadline_;
    std::unique_ptr<ContentDecoder> decoder_;  // of the answer whose body is arriving
    qint64 taken_ = 0;     // of the body as it came
    qint64 received_ = 0;  // of the body as decoded
    int redirects_ = 0;
    QNetworkReply::NetworkError failure_ = QNetworkReply::NoError;
    bool reported_ = false;
};
