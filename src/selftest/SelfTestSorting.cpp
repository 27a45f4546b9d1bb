/*
 * Checks the sorter on three photos whose name order and capture order differ, by comparing the
 * names it returns with fixed lists.
 */
#include "library/Sorter.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestGroups.h"
#include <QDateTime>
#include <QStringList>

namespace SelfTest {
namespace {
QStringList names(const std::vector<PhotoRef>& photos) {
    QStringList out;
    for (const auto& p : photos) out << p->name;
    return out;
}
}  // namespace

void sortChecks(const RunContext& run) {
    // Photos in memory only; capture times run against the order of their names.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // By name the order is 0002, 0010, 0100; by capture time it is 0100 (100), 0002 (200), 0010
    // (300). The order here is neither, so an unsorted list fails both full comparisons.
    const struct { const char* name; double captured; } made[] = {
        {"KT1_0010.CR3", 300}, {"KT1_0002.CR3", 200}, {"KT1_0100.CR3", 100}};
    std::vector<PhotoRef> photos;
    for (const auto& m : made) {
        auto photo = makePhoto(run.file(QString::fromLatin1(m.name)), MediaKind::raw, 1, now);
        photo->captured = m.captured;
        photos.push_back(photo);
    }

    check(names(Sorter::sort(photos, SortKey::name, true)) ==
              QStringList{"KT1_0002.CR3", "KT1_0010.CR3", "KT1_0100.CR3"},
          "sorts names like the file manager (0002 before 0010)");
    check(names(Sorter::sort(photos, SortKey::capture, true)) ==
              QStringList{"KT1_0100.CR3", "KT1_0002.CR3", "KT1_0010.CR3"},
          "sorts by capture time");
    const auto newestFirst = Sorter::sort(photos, SortKey::capture, false);
    // The empty test comes first because front() needs at least one element.
    check(!newestFirst.empty() && newestFirst.front()->name == "KT1_0010.CR3",
          "sorts by capture time, newest first");
}
}  // namespace SelfTest
