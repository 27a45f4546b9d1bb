/*
 * Tries the sources of the address in order and takes the first that is usable. The two that can
 * be configured are trimmed, parsed strictly and checked, and one that fails is passed over in
 * silence.
 */
#include "platform/SiteAddress.h"
#include <QByteArray>
#include <QHostAddress>
#include <QtGlobal>
#include <optional>

#ifndef QUILLMOOR_SITE_URL
#define QUILLMOOR_SITE_URL ""
#endif

namespace {
const char* const builtInSite = "https://quillmoor.app/";

// Relative names replace the last part of a path: "privacy" against /app gives /privacy, but
// against /app/ it gives /app/privacy.
QUrl withTrailingSlash(QUrl url) {
    if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

std::optional<QUrl> usable(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QUrl url(QString::fromUtf8(trimmed), QUrl::StrictMode);
    if (!isAcceptableSiteAddress(url)) return std::nullopt;
    return withTrailingSlash(url);
}
}  // namespace

bool isAcceptableSiteAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    // A host name could be made to point anywhere: only a literal address counts as loopback.
    const QHostAddress host(url.host());
    // QHostAddress is null for a name, so even "localhost" is refused over plain http.
    return url.scheme() == QLatin1String("http") && !host.isNull() && host.isLoopback();
}

QUrl siteBaseAddress() {
    if (auto url = usable(qgetenv("QUILLMOOR_API"))) return *url;
    if (auto url = usable(QByteArrayLiteral(QUILLMOOR_SITE_URL))) return *url;
    return QUrl(QString::fromLatin1(builtInSite));
}
