/*
 * Sorts a copy of a photo list by name or by one of two times, and turns the sort keys into stored
 * text and back. naturalCompare defines the name order and also settles equal times, so all three
 * keys rest on it. Descending order is made by reversing the finished ascending list.
 */
#include "library/Sorter.h"
#include <algorithm>

namespace SortKeys {
std::optional<SortKey> fromString(const QString& s) {
    if (s == u"name") return SortKey::name;
    if (s == u"capture") return SortKey::capture;
    if (s == u"modified") return SortKey::modified;
    return std::nullopt;
}

QString toString(SortKey key) {
    switch (key) {
    case SortKey::name: return QStringLiteral("name");
    case SortKey::capture: return QStringLiteral("capture");
    case SortKey::modified: return QStringLiteral("modified");
    }
    // Reached just for a value outside the enum; with no default label above, compilers can warn
    // when a key is added and not handled.
    return {};
}
}  // namespace SortKeys

namespace {
// Takes ASCII digits alone, unlike QChar::isDigit, because the zero skipping and digit comparison
// below assume them.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
}  // namespace

// For "img2" and "img10" the letters match, then the runs have lengths 1 and 2, so "img2" comes
// first. "a01" and "a1" compare equal.
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    const qsizetype na = a.size(), nb = b.size();
    while (i < na && j < nb) {
        const QChar ca = a[i], cb = b[j];
        if (isDigit(ca) && isDigit(cb)) {
            // Compare the digit runs by value: skip leading zeros, then length, then digits.
            qsizetype si = i, sj = j;
            while (si < na && a[si] == u'0') ++si;
            while (sj < nb && b[sj] == u'0') ++sj;
            qsizetype ei = si, ej = sj;
            while (ei < na && isDigit(a[ei])) ++ei;
            while (ej < nb && isDigit(b[ej])) ++ej;
            // Lengths are compared instead of converted numbers, so a long run cannot overflow. A
            // run of zeros has length 0 and comes before "1".
            const qsizetype la = ei - si, lb = ej - sj;
            if (la != lb) return la < lb ? -1 : 1;
            for (qsizetype k = 0; k < la; ++k) {
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        const char32_t fa = ca.toCaseFolded().unicode();
        const char32_t fb = cb.toCaseFolded().unicode();
        if (fa != fb) return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    // The text with something left over comes later: "img" stands before "img1".
    if (i < na) return 1;
    if (j < nb) return -1;
    return 0;
}

namespace Sorter {
std::vector<PhotoRef> sort(const std::vector<PhotoRef>& photos, SortKey key, bool ascending) {
    std::vector<PhotoRef> out = photos;
    auto byName = [](const PhotoRef& a, const PhotoRef& b) {
        return naturalCompare(a->name, b->name) < 0;
    };
    switch (key) {
    case SortKey::name:
        std::stable_sort(out.begin(), out.end(), byName);
        break;
    case SortKey::capture:
        std::stable_sort(out.begin(), out.end(), [&](const PhotoRef& a, const PhotoRef& b) {
            // A photo without a capture time is placed by its modification time, among the
            // captured ones and not at an end.
            const double ta = a->captured.value_or(a->modified);
            const double tb = b->captured.value_or(b->modified);
            if (ta == tb) return byName(a, b);
            return ta < tb;
        });
        break;
    case SortKey::modified:
        std::stable_sort(out.begin(), out.end(), [&](const PhotoRef& a, const PhotoRef& b) {
            if (a->modified == b->modified) return byName(a, b);
            return a->modified < b->modified;
        });
        break;
    }
    // Reversing also turns round photos that compare equal, which a stable sort with a swapped
    // comparison would leave in input order.
    if (!ascending) std::reverse(out.begin(), out.end());
    return out;
}
}  // namespace Sorter
