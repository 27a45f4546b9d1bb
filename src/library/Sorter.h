#pragma once
#include "library/PhotoItem.h"
#include <QString>
#include <optional>
#include <vector>

enum class SortKey { name, capture, modified };

namespace SortKeys {
// Stored names "name", "capture", "modified"; any other text gives no key.
std::optional<SortKey> fromString(const QString& s);
QString toString(SortKey key);
}  // namespace SortKeys

// The file manager's name order: case-insensitive, runs of digits compared by value.
// Negative, zero or positive like strcmp.
int naturalCompare(const QString& a, const QString& b);

namespace Sorter {
// A new list sorted stably; descending is exactly the reverse of ascending.
std::vector<PhotoRef> sort(const std::vector<PhotoRef>& photos, SortKey key, bool ascending);
}
