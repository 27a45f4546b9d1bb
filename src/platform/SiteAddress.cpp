#include "platform/SiteAddress.h"
#include <QByteArray>
#include <QtGlobal>

namespace {
const char* const builtInSite = "https://quillmoor.app/";

QUrl withTrailingSlash(QUrl url) {
    if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
    return url;
}
}  // namespace

QUrl siteBaseAddress() {
    const QByteArray fromEnvironment = qgetenv("QUILLMOOR_API").trimmed();
    if (!fromEnvironment.isEmpty()) {
        const QUrl url(QString::fromUtf8(fromEnvironment), QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
            return withTrailingSlash(url);
    }
    return QUrl(QString::fromLatin1(builtInSite));
}
