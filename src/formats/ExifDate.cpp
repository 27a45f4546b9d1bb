/*
 * Turns fixed-layout EXIF date texts into seconds since the epoch. parseDate() gets the whole
 * seconds from parseLocal() and adds the fraction, if there is a usable one. parseLocal() checks
 * length, separators, digits and calendar in that order, so later steps can index the text freely.
 */
#include "formats/ExifDate.h"

#include <QDateTime>
#include <QTimeZone>

namespace ExifDate {
namespace {

// The zone as it was when dates were first parsed. Each thread keeps its own QTimeZone, made
// from that one identifier, so the zone's internal caches are never shared between threads.
const QTimeZone& localZone() {
    static const QByteArray id = QTimeZone::systemTimeZoneId();
    // An empty identifier gives an invalid zone, which parseLocal() answers by falling back to
    // Qt::LocalTime.
    thread_local const QTimeZone zone = id.isEmpty() ? QTimeZone() : QTimeZone(id);
    return zone;
}

// The caller must ensure that s holds from + n characters. Signs and spaces are refused, and so
// are digits outside ASCII.
bool digits(QStringView s, int from, int n, int& out) {
    out = 0;
    for (int i = from; i < from + n; ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9') return false;
        out = out * 10 + (c.unicode() - u'0');
    }
    return true;
}

QStringView trimSpacesAndTabs(QStringView s) {
    while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t')) s = s.mid(1);
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\t')) s.chop(1);
    return s;
}

}  // namespace

std::optional<double> parseLocal(QStringView text) {
    if (text.size() < 19) return std::nullopt;
    const QStringView s = text.left(19);
    static constexpr int sepAt[] = {4, 7, 10, 13, 16};
    static constexpr char16_t sep[] = {u':', u':', u' ', u':', u':'};
    for (int i = 0; i < 5; ++i)
        if (s[sepAt[i]] != sep[i]) return std::nullopt;
    int y, mo, d, h, mi, se;
    if (!digits(s, 0, 4, y) || !digits(s, 5, 2, mo) || !digits(s, 8, 2, d) || !digits(s, 11, 2, h) ||
        !digits(s, 14, 2, mi) || !digits(s, 17, 2, se))
        return std::nullopt;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    // Digits alone don't make a date: "2024:02:30 10:00:00" gets this far and is refused here.
    if (y == 0 || !date.isValid() || !time.isValid()) return std::nullopt;
    const QTimeZone& zone = localZone();
    const QDateTime when = zone.isValid() ? QDateTime(date, time, zone) : QDateTime(date, time, Qt::LocalTime);
    if (!when.isValid()) return std::nullopt;
    return double(when.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<double> parseDate(QStringView text, const std::optional<QString>& subsec) {
    std::optional<double> when = parseLocal(text);
    if (!when || !subsec) return when;
    const QStringView fraction = trimSpacesAndTabs(*subsec);
    if (fraction.isEmpty()) return when;
    for (QChar c : fraction)
        if (c < u'0' || c > u'9') return when;
    bool ok = false;
    const double seconds = (QStringLiteral("0.") + fraction.toString()).toDouble(&ok);
    if (ok) *when += seconds;
    return when;
}

}  // namespace ExifDate
