#include "platform/update/UpdateTransfer.h"
#include "platform/update/UpdateAddress.h"
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// Longer than the update test's 90 seconds, so a silent server is that test's to report.
constexpr int stalledAfterMs = 120'000;
constexpr int mostRedirects = 5;

QString answerText(QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return QStringLiteral("The server answered %1 %2 for %3.")
        .arg(status)
        .arg(reason)
        .arg(reply.url().toString(QUrl::RemoveUserInfo))
        .replace(QStringLiteral("  "), QStringLiteral(" "));
}
}  // namespace

UpdateTransfer::UpdateTransfer(QNetworkAccessManager& network, const QUrl& url, qint64 limit, QFile* sink,
                               QObject* parent)
    : QObject(parent), sink_(sink), limit_(limit) {
    const QString refused = UpdateAddress::refusal(url);
    if (!refused.isEmpty()) {
        // Reported from the event loop, as every other outcome is.
        QMetaObject::invokeMethod(this, [this, refused] { fail(refused); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(mostRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(stalledAfterMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillmoor"));
    reply_ = network.get(request);
    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& next) {
        const QString refusedNext = UpdateAddress::refusal(next);
        if (refusedNext.isEmpty()) Q_EMIT reply_->redirectAllowed();
        else fail(QStringLiteral("The server sent the request on to another address: %1").arg(refusedNext));
    });
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateTransfer::take);
    connect(reply_, &QNetworkReply::finished, this, &UpdateTransfer::end);
}

UpdateTransfer::~UpdateTransfer() { cancel(); }

void UpdateTransfer::cancel() {
    reported_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void UpdateTransfer::take() {
    if (reported_ || !reply_) return;
    // Only a successful answer's body is the feed or the program; an error page is not kept.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) return;
    const QByteArray chunk = reply_->readAll();
    if (received_ + chunk.size() > limit_) {
        fail(QStringLiteral("The server sent more than the %1 bytes expected from %2.")
                 .arg(limit_)
                 .arg(reply_->url().toString(QUrl::RemoveUserInfo)));
        return;
    }
    received_ += chunk.size();
    hash_.update(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    if (!sink_) {
        body_ += chunk;
    } else if (sink_->write(chunk) != chunk.size()) {
        fail(QStringLiteral("The download couldn’t be saved: %1").arg(sink_->errorString()));
        return;
    }
    Q_EMIT progress(received_);
}

void UpdateTransfer::end() {
    if (reported_ || !reply_) return;
    take();
    if (reported_) return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) fail(answerText(*reply_));
    else if (reply_->error() == QNetworkReply::OperationCanceledError ||
             reply_->error() == QNetworkReply::TimeoutError)
        fail(QStringLiteral("%1 stopped answering.").arg(reply_->url().host()));
    else if (reply_->error() != QNetworkReply::NoError) fail(reply_->errorString());
    else if (sink_ && !sink_->flush()) fail(QStringLiteral("The download couldn’t be saved: %1").arg(sink_->errorString()));
    else {
        reported_ = true;
        reply_->deleteLater();
        Q_EMIT finished(QString());
    }
}

void UpdateTransfer::fail(const QString& error) {
    if (reported_) return;
    cancel();
    Q_EMIT finished(error);
}
