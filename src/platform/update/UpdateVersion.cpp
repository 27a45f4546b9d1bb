/*
 * Turns dotted build numbers into lists of integers and orders them part by part.
 */
#include "platform/update/UpdateVersion.h"
#include <QStringList>

namespace UpdateVersion {
std::optional<std::vector<quint64>> parse(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    std::vector<quint64> parts;
    // Splitting keeps empty pieces, so "1." and ".2" are refused too. "1.2.10" becomes 1, 2, 10.
    for (const QString& piece : text.split(QLatin1Char('.'))) {
        // Eighteen digits always fit; longer numbers are not versions anyone publishes.
        if (piece.isEmpty() || piece.size() > 18) return std::nullopt;
        quint64 value = 0;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
            value = value * 10 + static_cast<quint64>(c.unicode() - '0');
        }
        parts.push_back(value);
    }
    return parts;
}

int compare(const std::vector<quint64>& a, const std::vector<quint64>& b) {
    const std::size_t n = std::max(a.size(), b.size());
    // The first difference decides: 1.10 is newer than 1.9, since 10 > 9, though as text it would
    // sort lower.
    for (std::size_t i = 0; i < n; ++i) {
        const quint64 x = i < a.size() ? a[i] : 0;
        const quint64 y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}
}  // namespace UpdateVersion
