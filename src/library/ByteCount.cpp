/*
 * Turns a byte count into short text by dividing by 1000 until the rounded value drops below 1000,
 * then trimming zeros at the end.
 */
#include "library/ByteCount.h"
#include <cmath>

namespace ByteCount {
QString file(std::int64_t bytes) {
    if (bytes == 0) return QStringLiteral("Zero KB");
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    // Converting before taking the absolute value keeps the smallest 64-bit number from
    // overflowing.
    const double magnitude = std::fabs(double(bytes));
    if (magnitude < 1000) {
        const auto n = std::llabs(bytes);
        return sign + QString::number(n) + (n == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }
    static const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = magnitude / 1000;
    for (int u = 0; u < 6; ++u) {
        const int decimals = u == 0 ? 0 : u == 1 ? 1 : 2;
        const double scale = std::pow(10.0, decimals);
        // Rounding comes before the unit is chosen: 999,600 bytes round to 1000 KB, so the loop
        // moves on and gives "1 MB".
        const double rounded = std::round(value * scale) / scale;
        if (rounded < 1000 || u == 5) {
            QString text = QString::number(rounded, 'f', decimals);
            // Without this test a whole number such as 120 would lose its zero.
            if (text.contains(u'.')) {
                while (text.endsWith(u'0')) text.chop(1);
                if (text.endsWith(u'.')) text.chop(1);
            }
            return sign + text + u' ' + QLatin1String(units[u]);
        }
        value /= 1000;
    }
    return QString();
}
}  // namespace ByteCount
