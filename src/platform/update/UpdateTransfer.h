#pragma once
#include "platform/BoundedReply.h"
#include "platform/Sha256.h"
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QFile;
class QNetworkAccessManager;

// One GET for the updater: the feed into memory, or a download into a file, with its
// SHA-256 taken as the bytes arrive (the download is never held in memory). Only addresses
// UpdateAddress allows are read, also after a redirect; certificates are checked by the
// network layer and never waived; more than `bounds.mostBytes` bytes, or an exchange that
// outlasts `bounds.deadline`, end the transfer. Lives on the main thread; reports once
// through `finished`, with an error sentence, or an empty text when every byte arrived.
class UpdateTransfer : public QObject {
    Q_OBJECT
public:
    // `sink` (may be null: the body is kept in memory) must outlive the transfer.
    UpdateTransfer(QNetworkAccessManager& network, const QUrl& url, BoundedReply::Bounds bounds, QFile* sink,
                   QObject* parent = nullptr);
    ~UpdateTransfer() override;

    const QByteArray& body() const { return body_; }
    qint64 received() const { return received_; }
    // The SHA-256 of every byte received, none where it couldn't be computed; taken once,
    // after `finished`.
    std::optional<Sha256::Digest> takeSha256() { return hash_.finish(); }
    // Stops the transfer without a report.
    void cancel();

Q_SIGNALS:
    void progress(qint64 received);
    void finished(const QString& error);

private:
    void take(const QByteArray& chunk);
    void end(const QString& error);
    void fail(const QString& error);

    QPointer<BoundedReply> reply_;
    QFile* sink_;
    qint64 received_ = 0;
    QByteArray body_;
    Sha256 hash_;
    bool reported_ = false;
};
