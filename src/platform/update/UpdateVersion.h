#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// Build versions are dotted decimal numbers ("1.2.10"), compared part by part as numbers.
namespace UpdateVersion {
// None when the text is empty or a part is not a plain run of digits ("1..2", "1.2b", " 1").
std::optional<std::vector<quint64>> parse(const QString& text);
// Negative, zero or positive as `a` is older than, the same as or newer than `b`; a missing
// part counts as 0, so "1.2" and "1.2.0" are the same build.
int compare(const std::vector<quint64>& a, const std::vector<quint64>& b);
}  // namespace UpdateVersion
