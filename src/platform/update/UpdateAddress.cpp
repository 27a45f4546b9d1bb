/*
 * Reads the feed's address from the settings and, separately, judges whether an address may be
 * read from. configured looks only at the form of the setting, so a plain http address comes back
 * as a URL; the rule on schemes is in refusal alone.
 */
#include "platform/update/UpdateAddress.h"
#include "platform/SettingsStore.h"
#include "platform/SiteAddress.h"
#include <QHostAddress>

namespace UpdateAddress {
QString refusal(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("“%1” isn’t a web address.").arg(url.toString());
    if (url.scheme() == QLatin1String("https")) return {};
    // A host name could be made to point anywhere: only a literal address counts as loopback.
    const QHostAddress host(url.host());
    if (url.scheme() == QLatin1String("http") && !host.isNull() && host.isLoopback()) return {};
    // User name and password are left out of the message.
    return QStringLiteral("%1 isn’t an https:// address, so it wasn’t used.")
        .arg(url.toString(QUrl::RemoveUserInfo));
}

Feed configured(const SettingsStore& settings) {
    const QJsonValue value = settings.value(QStringLiteral("updateFeedURL"));
    if (!value.isString()) return {siteBaseAddress().resolved(QUrl(QStringLiteral("updates.json"))), {}};
    const QString text = value.toString().trimmed();
    // Neither a URL nor a problem: the feed is off, which is not an error.
    if (text.isEmpty()) return {};
    const QUrl url(text, QUrl::StrictMode);
    // “example.com/updates.json” has no scheme, so it parses as a relative URL and ends here.
    if (!url.isValid() || url.isRelative())
        return {std::nullopt, QStringLiteral("The update feed address “%1” isn’t a web address.").arg(text)};
    return {url, {}};
}
}  // namespace UpdateAddress
