#pragma once
#include <QString>
#include <cstdint>

// Byte counts as the file manager shows them: decimal units, "Zero KB", "1 byte",
// "999 bytes", "12 KB", "2.5 MB", "1.23 GB" (KB whole, MB one decimal, larger units two,
// trailing zeros dropped, a full stop as the decimal sign whatever the locale).
namespace ByteCount {
QString file(std::int64_t bytes);
}
