#include "platform/BoundedReply.h"
#include "platform/ContentDecoder.h"

namespace {
// How far the network layer reads ahead of the reader: enough to keep a fast link busy.
constexpr qint64 readAhead = 1 << 20;

QString where(const QNetworkReply& reply) { return reply.url().toString(QUrl::RemoveUserInfo); }

// An answer that arrived whole: its HTTP status is for the reader to judge.
bool answered(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error < QNetworkReply::ProtocolUnknownError) ||
           error >= QNetworkReply::InternalServerError;
}
}  // namespace

void BoundedReply::prepare(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Asked for by name, a compressed body reaches this object as it came, to be inflated here
    // only as far as the bound: the network layer would inflate all it has read ahead first.
    request.setRawHeader("Accept-Encoding", "gzip");
}

BoundedReply::BoundedReply(QNetworkReply* reply, Bounds bounds, QObject* parent)
    : QObject(parent), reply_(reply), asked_(reply->request()), bounds_(bounds) {
    reply->setParent(this);
    reply->setReadBufferSize(readAhead);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        report(QStringLiteral("%1 didn’t finish answering within %2 seconds.")
                   .arg(reply_->url().host(), seconds(bounds_.deadline)),
               QNetworkReply::TimeoutError);
    });
    deadline_.start(bounds.deadline);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedReply::checkAnnouncedLength);
    connect(reply, &QNetworkReply::redirected, this, [this] {
        if (++redirects_ > asked_.maximumRedirectsAllowed()) report(loopText(), QNetworkReply::TooManyRedirectsError);
    });
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReply::take);
    connect(reply, &QNetworkReply::finished, this, &BoundedReply::end);
}

BoundedReply::~BoundedReply() { cancel(); }

int BoundedReply::status() const {
    return reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QString BoundedReply::seconds(std::chrono::milliseconds duration) {
    return QString::number(static_cast<double>(duration.count()) / 1000.0);
}

QString BoundedReply::loopText() const {
    return QStringLiteral("The server kept sending the request for %1 on to other addresses (a redirect loop).")
        .arg(asked_.url().toString(QUrl::RemoveUserInfo));
}

QString BoundedReply::refusedRedirectText() const {
    const QByteArray location = reply_->rawHeader("Location");
    QString next = reply_->url().resolved(QUrl::fromEncoded(location)).toString(QUrl::RemoveUserInfo);
    if (next.size() > 200) next = next.left(200) + u'…';  // a data: address can be long
    return QStringLiteral("The server sent the request for %1 on to %2, which isn’t an http:// or https:// "
                          "address, so it wasn’t followed.")
        .arg(where(*reply_), next);
}

QString BoundedReply::networkText() const {
    // The network's own words ("Connection refused") name no address; where a redirect led
    // elsewhere, the address asked for is named too.
    const QString asked = asked_.url().toString(QUrl::RemoveUserInfo);
    if (where(*reply_) == asked) return QStringLiteral("%1: %2").arg(asked, reply_->errorString());
    return QStringLiteral("%1 (where the server sent the request for %2): %3")
        .arg(where(*reply_), asked, reply_->errorString());
}

QString BoundedReply::tooLongText() const {
    return QStringLiteral("The server sent more than the %1 bytes expected from %2.")
        .arg(bounds_.mostBytes)
        .arg(where(*reply_));
}

void BoundedReply::checkAnnouncedLength() {
    if (reported_ || !reply_) return;
    // Each answer of a redirect brings its own headers; the body is the last one's.
    if (!decoder_ || taken_ == 0) decoder_ = std::make_unique<ContentDecoder>(reply_->rawHeader("Content-Encoding"));
    if (decoder_->encoded()) return;  // the length announced is the compressed one
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > bounds_.mostBytes)
        report(tooLongText(), QNetworkReply::OperationCanceledError);
}

void BoundedReply::take() {
    if (!decoder_) checkAnnouncedLength();
    while (!reported_ && reply_ && reply_->bytesAvailable() > 0) {
        const QByteArray chunk = reply_->read(readAhead);
        if (chunk.isEmpty()) return;
        taken_ += chunk.size();
        if (!decoder_->known())
            return report(QStringLiteral("The server sent %1 in an encoding that wasn’t asked for (%2).")
                              .arg(where(*reply_), QString::fromLatin1(reply_->rawHeader("Content-Encoding"))),
                          QNetworkReply::ProtocolFailure);
        if (!decoder_->feed(chunk, [this](const QByteArray& piece) { return pass(piece); }))
            return report(damagedText(), QNetworkReply::ProtocolFailure);
    }
}

bool BoundedReply::pass(const QByteArray& piece) {
    if (reported_ || !reply_) return false;
    received_ += piece.size();
    if (received_ > bounds_.mostBytes) {
        report(tooLongText(), QNetworkReply::OperationCanceledError);
        return false;
    }
    Q_EMIT arrived(piece);
    return !reported_ && reply_;
}

QString BoundedReply::damagedText() const {
    return QStringLiteral("The compressed answer from %1 is damaged or cut short.").arg(where(*reply_));
}

void BoundedReply::end() {
    if (reported_ || !reply_) return;
    take();
    if (reported_) return;
    const QNetworkReply::NetworkError error = reply_->error();
    if (error == QNetworkReply::NoError && taken_ > 0 && !decoder_->complete())
        return report(damagedText(), QNetworkReply::ProtocolFailure);
    const int code = status();
    // Out of redirects, the network layer may end with no error and a status that is no answer
    // (a redirect's, or even 100). A failure after a redirect keeps that hop's status: the
    // failure is the network's own, reported below.
    const bool noAnswerAfterRedirects =
        redirects_ > 0 && error == QNetworkReply::NoError && (code < 200 || (code >= 300 && code <= 399));
    if (error == QNetworkReply::TooManyRedirectsError || noAnswerAfterRedirects)
        return report(loopText(), QNetworkReply::TooManyRedirectsError);
    // The network layer follows only http and https, and its own words don't say where to.
    if (error == QNetworkReply::ProtocolUnknownError && code >= 300 && code <= 399)
        return report(refusedRedirectText(), error);
    if (code >= 200 && answered(error)) return report({}, QNetworkReply::NoError);
    switch (error) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // Nothing here aborts without reporting first: this is the network layer's own idle limit.
        return report(QStringLiteral("%1 stopped answering.").arg(reply_->url().host()), error);
    default: return report(networkText(), error);
    }
}

void BoundedReply::stop(const QString& error) { report(error, QNetworkReply::OperationCanceledError); }

void BoundedReply::report(const QString& error, QNetworkReply::NetworkError failure) {
    if (reported_) return;
    reported_ = true;
    failure_ = failure;
    deadline_.stop();
    if (!error.isEmpty() && reply_ && reply_->isRunning()) {
        reply_->disconnect(this);
        reply_->abort();
    }
    Q_EMIT finished(error);
}

void BoundedReply::cancel() {
    reported_ = true;
    deadline_.stop();
    if (!reply_) return;
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
}
