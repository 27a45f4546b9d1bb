/*
 * Sends the feedback form to the website as JSON and turns whatever comes back into a SendResult.
 * A report goes from sendFeedback, which builds the body, through post, which starts the request
 * and gathers the reply chunk by chunk, to a completion that gets either the stored report's id or
 * an Error. The website address helpers serve the same request and are also open to other callers.
 * The installation id is the one value kept between runs, in the settings store.
 */
#include "app/Account.h"
#include "platform/MachineInfo.h"
#include "platform/SettingsStore.h"
#include "platform/SiteAddress.h"
#include "platform/update/ProgramVersion.h"
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>
#include <cmath>
#include <memory>

namespace Account {
namespace {
// One manager serves each request and is made on first use as a child of the application object.
// The application must therefore exist before the first call, and no call may come after it is
// destroyed, because the static pointer is not cleared.
QNetworkAccessManager& network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// A reply that is missing, not JSON or not an object reads as an empty object.
QJsonObject replyObject(const QByteArray& data) {
    // Malformed text gives a null document, for which isObject() is false, so both "oops" and the
    // valid array [1] end as {}.
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// The error for an answer outside 200 to 299: the server's own words when it gives them.
Error statusError(int status, const QJsonObject& reply, const QByteArray& location) {
    // A text message wins for every status passed in, redirects included. A message that is a
    // number or an object is passed over and the status decides the sentence.
    const QJsonValue message = reply.value(QLatin1String("message"));
    if (message.isString()) return {QStringLiteral("Quillmoor"), status, message.toString()};
    // Redirects are never followed: one would carry the report somewhere else, or drop it as a GET.
    if (status >= 300 && status <= 399 && !location.isEmpty())
        return {QStringLiteral("Quillmoor"), status,
                QStringLiteral("The Quillmoor website sent the report on to another address (%1), and "
                               "reports go only to the website itself.")
                    .arg(status)};
    // A 3xx answer without a Location header also ends here: 304 reads "The Quillmoor website said
    // 304."
    return {QStringLiteral("Quillmoor"), status, QStringLiteral("The Quillmoor website said %1.").arg(status)};
}

using PostCompletion = std::function<void(const QJsonObject&, std::optional<Error>)>;

void post(const QString& path, const QJsonObject& body, BoundedReply::Bounds bounds, PostCompletion completion) {
    QNetworkRequest request(appendingPath(site(), path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillmoor/") + appVersion());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    BoundedReply::prepare(request);
    // Certificate errors are never ignored: the reply then ends with a transport error.
    auto* exchange = new BoundedReply(network().post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)),
                                      bounds, &network());
    // Shared by the two handlers below, which fill it and read it. It lives as long as their
    // connections, and those go with the exchange.
    auto data = std::make_shared<QByteArray>();
    QObject::connect(exchange, &BoundedReply::arrived, exchange, [data](const QByteArray& chunk) { *data += chunk; });
    QObject::connect(exchange, &BoundedReply::finished, exchange,
                     [exchange, data, completion = std::move(completion)](const QString& error) {
                         // This runs inside a signal of the exchange, and its status and reply are
                         // still read below, so it may only be deleted once control is back in the
                         // event loop.
                         exchange->deleteLater();
                         const QJsonObject object = replyObject(*data);
                         const int status = exchange->status();
                         // The transport error is tested before the status. An exchange that
                         // breaks off after a 200 header is still a failure, since its body may be
                         // incomplete.
                         if (!error.isEmpty())
                             completion(object, Error{QStringLiteral("network"), int(exchange->failure()), error});
                         else if (status >= 200 && status <= 299)
                             completion(object, std::nullopt);
                         else
                             completion(object, statusError(status, object, exchange->reply()->rawHeader("Location")));
                     });
}

// The reply's "id" when it is a whole number, else 0.
qint64 reportId(const QJsonObject& reply) {
    const QJsonValue id = reply.value(QLatin1String("id"));
    if (!id.isDouble()) return 0;
    const double n = id.toDouble();
    // Up to 2^53 (9007199254740992) a double holds each whole number exactly, and the limit also
    // keeps the cast within qint64. So 42 gives 42, while 42.5 and 1e300 give 0.
    if (n != std::floor(n) || std::abs(n) > 9007199254740992.0) return 0;
    return qint64(n);
}
}  // namespace

QString rawValue(FeedbackKind kind) {
    switch (kind) {
    case FeedbackKind::bug: return QStringLiteral("bug");
    case FeedbackKind::feature: return QStringLiteral("feature");
    case FeedbackKind::question: return QStringLiteral("question");
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so a
    // compiler can warn when a new kind lacks its text.
    return {};
}

QUrl site() { return siteBaseAddress(); }

// Changes the path alone, so scheme, host and query stay as they are. With "privacy", an empty
// path gives "/privacy" and "/app" gives "/app/privacy". The component must not begin with a
// slash, or the path gets two in a row.
QUrl appendingPath(const QUrl& base, const QString& component) {
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + component);
    return url;
}

void sendFeedback(FeedbackKind kind, const QString& email, const QString& message,
                  bool includeDetails, std::function<void(const SendResult&)> completion,
                  BoundedReply::Bounds bounds) {
    QJsonObject body{{QStringLiteral("kind"), rawValue(kind)},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("message"), message}};
    // Without the user's consent to details these four keys are absent altogether, and installID()
    // is not called, so sending such a report does not create an id.
    if (includeDetails) {
        body.insert(QStringLiteral("app_version"), appVersion());
        body.insert(QStringLiteral("macos"), systemVersion());
        body.insert(QStringLiteral("mac"), machineModel());
        body.insert(QStringLiteral("install_id"), installID());
    }
    post(QStringLiteral("api/app/feedback"), body, bounds,
         [completion = std::move(completion)](const QJsonObject& reply, std::optional<Error> error) {
             // An id of 0 comes with an error but also with a success whose reply held no usable
             // id, so a completion must test `error` and not the id.
             if (error) completion(SendResult{0, std::move(error)});
             else completion(SendResult{reportId(reply), std::nullopt});
         });
}

QString installID() {
    SettingsStore& store = SettingsStore::app();
    const QJsonValue stored = store.value(QStringLiteral("installID"));
    // An empty text or a value of another type counts as no id, and is replaced by a new one
    // below.
    if (stored.isString() && !stored.toString().isEmpty()) return stored.toString();
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    store.setValue(QStringLiteral("installID"), made);  // the store writes its file at once
    return made;
}

QString appVersion() { return ProgramVersion::display(); }
QString systemVersion() { return MachineInfo::systemVersion(); }
QString machineModel() { return MachineInfo::model(); }
}  // namespace Account
