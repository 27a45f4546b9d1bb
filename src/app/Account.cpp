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

namespace Account {
namespace {
constexpr int timeoutMs = 20000;

QNetworkAccessManager& network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// A reply that is missing, not JSON or not an object reads as an empty object.
QJsonObject replyObject(const QByteArray& data) {
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Errors of the connection itself, as against an HTTP status the server sent.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

Error transportError(QNetworkReply* reply) {
    // The only cancellation is the time-out; Qt's own text for it says "canceled".
    const QString text = reply->error() == QNetworkReply::OperationCanceledError
                             ? QStringLiteral("The request timed out.")
                             : reply->errorString();
    return {QStringLiteral("network"), int(reply->error()), text};
}

using PostCompletion = std::function<void(const QJsonObject&, std::optional<Error>)>;

void post(const QString& path, const QJsonObject& body, PostCompletion completion) {
    QNetworkRequest request(appendingPath(site(), path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillmoor/") + appVersion());
    request.setTransferTimeout(timeoutMs);
    // A redirect would carry the report somewhere else, or turn it into a GET: never follow.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply =
        network().post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // Certificate errors are never ignored: the reply then ends with a transport error.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        reply->deleteLater();
        const QJsonObject object = replyObject(reply->readAll());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (isTransportError(reply->error()) || status == 0) {
            completion(object, transportError(reply));
        } else if (status >= 200 && status <= 299) {
            completion(object, std::nullopt);
        } else {
            const QJsonValue message = object.value(QLatin1String("message"));
            const QString text = message.isString()
                                     ? message.toString()
                                     : QStringLiteral("The Quillmoor website said %1.").arg(status);
            completion(object, Error{QStringLiteral("Quillmoor"), status, text});
        }
    });
}

// The reply's "id" when it is a whole number, else 0.
qint64 reportId(const QJsonObject& reply) {
    const QJsonValue id = reply.value(QLatin1String("id"));
    if (!id.isDouble()) return 0;
    const double n = id.toDouble();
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
    return {};
}

std::optional<FeedbackKind> feedbackKind(const QString& raw) {
    for (FeedbackKind kind : allKinds)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

QUrl site() { return siteBaseAddress(); }

QUrl appendingPath(const QUrl& base, const QString& component) {
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + component);
    return url;
}

void sendFeedback(FeedbackKind kind, const QString& email, const QString& message,
                  bool includeDetails, std::function<void(const SendResult&)> completion) {
    QJsonObject body{{QStringLiteral("kind"), rawValue(kind)},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("message"), message}};
    if (includeDetails) {
        body.insert(QStringLiteral("app_version"), appVersion());
        body.insert(QStringLiteral("macos"), systemVersion());
        body.insert(QStringLiteral("mac"), machineModel());
        body.insert(QStringLiteral("install_id"), installID());
    }
    post(QStringLiteral("api/app/feedback"), body,
         [completion = std::move(completion)](const QJsonObject& reply, std::optional<Error> error) {
             if (error) completion(SendResult{0, std::move(error)});
             else completion(SendResult{reportId(reply), std::nullopt});
         });
}

QString installID() {
    SettingsStore& store = SettingsStore::app();
    const QJsonValue stored = store.value(QStringLiteral("installID"));
    if (stored.isString() && !stored.toString().isEmpty()) return stored.toString();
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    store.setValue(QStringLiteral("installID"), made);  // the store writes its file at once
    return made;
}

QString appVersion() { return ProgramVersion::display(); }
QString systemVersion() { return MachineInfo::systemVersion(); }
QString machineModel() { return MachineInfo::model(); }
}  // namespace Account
