/*
 * Runs one GET, hashing the body as it comes and putting it in memory or in the sink. Chunks pass
 * through take(), and the end of the exchange through end(), which either succeeds or hands over
 * to fail(). The flag reported_ is shared by them all: once it is set, by an outcome or by
 * cancel(), later chunks and outcomes are ignored.
 */
#include "platform/update/UpdateTransfer.h"
#include "platform/FileWrites.h"
#include "platform/update/UpdateAddress.h"
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// A server that sends nothing for this long has stopped; the whole exchange has its own
// deadline besides. Longer than the update test's 90 seconds, so a silent server is that
// test's to report.
constexpr int stalledAfterMs = 120'000;
constexpr int mostRedirects = 5;

QString answerText(QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // An empty reason phrase leaves two spaces, as in "404  for", which the replacement closes up.
    // User info is dropped from the address so that a password in it isn't shown.
    return QStringLiteral("The server answered %1 %2 for %3.")
        .arg(status)
        .arg(reason)
        .arg(reply.url().toString(QUrl::RemoveUserInfo))
        .replace(QStringLiteral("  "), QStringLiteral(" "));
}

QString saveError(const QString& reason) { return QStringLiteral("The download couldn’t be saved: %1.").arg(reason); }
}  // namespace

UpdateTransfer::UpdateTransfer(QNetworkAccessManager& network, const QUrl& url, BoundedReply::Bounds bounds,
                               QFile* sink, QObject* parent)
    : QObject(parent), sink_(sink) {
    const QString refused = UpdateAddress::refusal(url);
    if (!refused.isEmpty()) {
        // Reported from the event loop, as every other outcome is.
        QMetaObject::invokeMethod(this, [this, refused] { fail(refused); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // With this policy the network layer waits at each redirect until redirectAllowed is emitted,
    // which gives the next address its check before it is contacted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(mostRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(stalledAfterMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillmoor"));
    BoundedReply::prepare(request);
    QNetworkReply* reply = network.get(request);
    reply_ = new BoundedReply(reply, bounds, this);
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& next) {
        if (!reply->isRunning()) return;  // stopped as a redirect loop
        const QString refusedNext = UpdateAddress::refusal(next);
        if (refusedNext.isEmpty()) Q_EMIT reply->redirectAllowed();
        else fail(QStringLiteral("The server sent the request on to another address: %1").arg(refusedNext));
    });
    connect(reply_, &BoundedReply::arrived, this, &UpdateTransfer::take);
    connect(reply_, &BoundedReply::finished, this, &UpdateTransfer::end);
}

UpdateTransfer::~UpdateTransfer() { cancel(); }

void UpdateTransfer::cancel() {
    // Set before the reply is stopped, so that a signal it may send while stopping isn't reported.
    reported_ = true;
    if (reply_) reply_->cancel();
}

void UpdateTransfer::take(const QByteArray& chunk) {
    // Only a successful answer's body is the feed or the program; an error page is not kept.
    if (reported_ || reply_->status() >= 300) return;
    received_ += chunk.size();
    // Hashed in order of arrival, before the chunk is stored, so the digest covers what was
    // received.
    hash_.update(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    if (!sink_) {
        body_ += chunk;
    } else if (const QString problem = FileWrites::writeAll(*sink_, chunk.constData(), chunk.size());
               !problem.isEmpty()) {
        return fail(saveError(problem));
    }
    Q_EMIT progress(received_);
}

void UpdateTransfer::end(const QString& error) {
    if (reported_) return;
    if (!error.isEmpty()) return fail(error);
    if (reply_->status() >= 300) return fail(answerText(*reply_->reply()));
    // Buffered bytes can still fail to reach the file, so success waits for the flush.
    if (const QString problem = sink_ ? FileWrites::flush(*sink_) : QString(); !problem.isEmpty())
        return fail(saveError(problem));
    reported_ = true;
    Q_EMIT finished(QString());
}

void UpdateTransfer::fail(const QString& error) {
    if (reported_) return;
    // This sets reported_, so the error is emitted directly below and not through another guarded
    // call.
    cancel();
    Q_EMIT finished(error);
}
