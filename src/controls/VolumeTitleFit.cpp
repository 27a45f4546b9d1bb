#include "controls/VolumeTitleFit.h"

namespace VolumeTitleFit {
QString fitted(const VolumeTitles::Title& title, const QFontMetrics& metrics, int width) {
    const QString whole = metrics.elidedText(title.text(), Qt::ElideRight, width);
    if (title.detail.isEmpty() || whole == title.text()) return whole;
    const QString ellipsis = QStringLiteral("…");
    const QString& separator = VolumeTitles::separator;
    // The shortest detail that still tells the volume apart.
    const QString least = title.tellingEnd == title.detail ? title.detail : ellipsis + title.tellingEnd;

    // First the mount point gives way from its start.
    const int detailRoom = width - metrics.horizontalAdvance(title.name + separator);
    if (detailRoom >= metrics.horizontalAdvance(least)) {
        // The elided text measures itself a little differently from its parts: it may stop
        // just short of the telling end, which is then shown as it is.
        const QString detail = metrics.elidedText(title.detail, Qt::ElideLeft, detailRoom);
        const bool keepsEnd = detail == title.detail || detail.size() - ellipsis.size() >= title.tellingEnd.size();
        return title.name + separator + (keepsEnd ? detail : least);
    }
    // Then the name, in its middle and down to its first letter.
    const int nameRoom = width - metrics.horizontalAdvance(separator + least);
    auto gone = [&](const QString& name) { return name.isEmpty() || name == ellipsis; };
    QString name = metrics.elidedText(title.name, Qt::ElideMiddle, nameRoom);
    if (gone(name)) name = metrics.elidedText(title.name, Qt::ElideRight, nameRoom);
    if (!gone(name)) return name + separator + least;
    return metrics.elidedText(least, Qt::ElideLeft, width);  // narrower still: what fits of the end
}
}  // namespace VolumeTitleFit
