/*
 * Builds cache keys from path, modification time and size; the disk key is hashed into a file
 * name, the memory key stays plain text. Both spell the time through shortestDecimal, so a change
 * to its output would make existing disk entries unreachable under their names.
 */
#include "imaging/ThumbKey.h"
#include "library/Storage.h"
#include <charconv>
#include <cmath>
#include <string>

namespace ThumbKey {

QString shortestDecimal(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Zero is below 1e-4, so without this it would take the exponent branch and read "0e+00".
    if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits, then placed by hand.
    char buf[64];
    // 1234.5 comes out as 1.2345e+03, which leaves digits "12345" and exponent 3.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    const int exponent = std::stoi(sci.substr(e + 1));
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    std::string out = negative ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e16 || magnitude < 1e-4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int a = std::abs(exponent);
        if (a < 10) out += '0';
        out += std::to_string(a);
    } else if (exponent >= 0) {
        // 1200 has digits "12" and 4 whole places, so two zeros and ".0" follow; 1234.5 is cut
        // after its fourth digit.
        const size_t whole = size_t(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        // 0.00025 is 2.5e-04: three zeros after the point, then "25".
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    return QString::fromStdString(out);
}

QString diskKeyText(const QString& path, double modified, std::int64_t size) {
    return path + u'|' + shortestDecimal(modified) + u'|' + QString::number(size) +
           QStringLiteral("|448");
}

QString diskName(const QString& path, double modified, std::int64_t size) {
    return fnv1a(diskKeyText(path, modified, size));
}

QString memoryKey(const QString& path, double modified, std::int64_t size) {
    return path + u'|' + shortestDecimal(modified) + u'|' + QString::number(size);
}

}  // namespace ThumbKey
