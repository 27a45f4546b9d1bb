#pragma once
#include <QString>
#include <QStringView>
#include <optional>

// EXIF date texts ("2024:05:01 14:03:22", local time without a zone) turned into seconds since
// the epoch. The time zone is the system's when first used; a later change is seen after a restart.
// Stateless apart from that; parsing is safe on many threads at once.
namespace ExifDate {
// The first 19 characters as "yyyy:MM:dd HH:mm:ss" in local time; nothing when they do not parse.
std::optional<double> parseLocal(QStringView text);
// A date text plus an optional sub-second text: "5" adds 0.5 s, "05" 0.05 s, "123" 0.123 s.
// A sub-second text that is not a number is ignored and the whole seconds stay.
std::optional<double> parseDate(QStringView text, const std::optional<QString>& subsec = std::nullopt);
}  // namespace ExifDate
