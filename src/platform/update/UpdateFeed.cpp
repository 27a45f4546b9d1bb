/*
 * Turns the feed's JSON into checked UpdateItem values and picks the one to offer. parse checks
 * the outer shape and hands each entry to readItem, which stops at the first bad field and names
 * it for the error sentence. newestAfter then works on the finished list and needs no JSON. The
 * signature is only decoded and measured here, not verified against the program.
 */
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateVersion.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace UpdateFeed {
namespace {
// A program larger than this is not one of ours.
constexpr double largestProgram = 4.0 * 1024 * 1024 * 1024;

bool isHex(const QString& text) {
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

bool hasControlCharacters(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

// Reads one entry; on failure names the field that is wrong.
std::optional<UpdateItem> readItem(const QJsonObject& o, const QUrl& feedAddress, QString* badField) {
    UpdateItem item;
    // Returning nullopt lets each check below leave readItem in one statement with its field
    // named.
    const auto fail = [badField](const char* field) {
        *badField = QString::fromLatin1(field);
        return std::nullopt;
    };
    // A missing field or one that isn't text reads as an empty string, so the emptiness test
    // catches those cases too.
    item.displayVersion = o.value(QLatin1String("version")).toString();
    if (item.displayVersion.trimmed().isEmpty() || hasControlCharacters(item.displayVersion))
        return fail("version");
    item.buildVersion = o.value(QLatin1String("build")).toString();
    if (!UpdateVersion::parse(item.buildVersion)) return fail("build");
    const QUrl relative(o.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    if (relative.isEmpty() || !relative.isValid()) return fail("url");
    item.url = feedAddress.resolved(relative);
    const QJsonValue length = o.value(QLatin1String("length"));
    // JSON numbers arrive as doubles, so 1.5 must be turned away by the floor comparison. The
    // upper limit also keeps the cast to qint64 in range; whole numbers up to it are exact in a
    // double.
    const double bytes = length.toDouble(-1);
    if (!length.isDouble() || bytes < 1 || bytes > largestProgram || bytes != std::floor(bytes))
        return fail("length");
    item.length = static_cast<qint64>(bytes);
    const QString sha = o.value(QLatin1String("sha256")).toString();
    // The digits are checked before decoding because fromHex skips characters that aren't hex
    // instead of failing. 64 digits give the 32 bytes of a SHA-256.
    if (sha.size() != 64 || !isHex(sha)) return fail("sha256");
    item.sha256 = QByteArray::fromHex(sha.toLatin1());
    // Without the abort option, stray characters would be skipped and a damaged signature could
    // still decode to something.
    const auto signature = QByteArray::fromBase64Encoding(
        o.value(QLatin1String("signature")).toString().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != 64) return fail("signature");
    item.signature = signature.decoded;
    return item;
}
}  // namespace

Parsed parse(const QByteArray& json, const QUrl& feedAddress) {
    Parsed result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("The update feed isn’t valid JSON (%1 at byte %2).")
                           .arg(error.errorString())
                           .arg(error.offset);
        return result;
    }
    const QJsonValue list = document.object().value(QLatin1String("items"));
    if (!document.isObject() || !list.isArray()) {
        result.error = QStringLiteral("The update feed has no list of updates.");
        return result;
    }
    const QJsonArray entries = list.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QString badField;
        // An entry that isn't an object becomes an empty one here and so fails on “version”.
        const auto item = readItem(entries[i].toObject(), feedAddress, &badField);
        if (!item) {
            // Entries read before the bad one are dropped, so that an error never comes with a
            // partial list.
            result.items.clear();
            result.error = QStringLiteral("Entry %1 of the update feed has no valid “%2”.")
                               .arg(i + 1)
                               .arg(badField);
            return result;
        }
        result.items.push_back(*item);
    }
    return result;
}

std::optional<UpdateItem> newestAfter(const std::vector<UpdateItem>& items, const QString& currentBuild) {
    const auto current = UpdateVersion::parse(currentBuild);
    // A running build that can't be parsed gives nothing to compare with, so no update is offered.
    if (!current) return std::nullopt;
    std::optional<UpdateItem> best;
    // Starting from the running build makes one comparison do both jobs. Running 1.2.0 with 1.1.0,
    // 1.3.0 and 1.2.5 on offer: the first is not newer, the second becomes the best, the third
    // loses to it. Among equal builds the earliest entry stays.
    std::vector<quint64> bestVersion = *current;
    for (const UpdateItem& item : items) {
        const auto version = UpdateVersion::parse(item.buildVersion);
        if (version && UpdateVersion::compare(*version, bestVersion) > 0) {
            best = item;
            bestVersion = *version;
        }
    }
    return best;
}
}  // namespace UpdateFeed
