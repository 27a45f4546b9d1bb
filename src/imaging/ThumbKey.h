#pragma once
#include <QString>
#include <cstdint>

// Names of cached images.
namespace ThumbKey {

// A double as the shortest decimal that reads back to the same number, always with a
// fractional part ("12.0", "12.25"), with an exponent from 1e16 up and below 0.0001
// ("1e+16", "1e-05"): the spelling the thumbnail cache's file names have always used.
QString shortestDecimal(double value);

// The disk cache's key text of a file version: path|modified|size|448.
QString diskKeyText(const QString& path, double modified, std::int64_t size);
// The disk cache's file name stem: fnv1a of the key text.
QString diskName(const QString& path, double modified, std::int64_t size);

// The memory caches' key: an edited or replaced file never shows an old picture.
QString memoryKey(const QString& path, double modified, std::int64_t size);

}  // namespace ThumbKey
