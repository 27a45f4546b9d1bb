/*
 * Sorts a plan's files into the grid's titled sections and works out the size of its items, as
 * plain values. build takes lists of file indices from the plan, words a title and detail for
 * each, orders them by the filter and at the end drops those without files. Nothing is kept
 * between calls.
 */
#include "importwindow/GridSections.h"
#include "import/LeftOutWords.h"
#include "library/ByteCount.h"
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace GridSections {
std::vector<GridSection> build(const ImportPlan& plan, int filter, const QDateTime& now) {
    const std::vector<int> news = plan.freshIndices(), done = plan.doneIndices();
    std::int64_t bytes = 0;
    for (int i : news) bytes += plan.files[std::size_t(i)].size;
    GridSection fresh{sinceText(plan.lastImport, now),
                      QString::number(news.size()) + QStringLiteral(" · ") + ByteCount::file(bytes) +
                          QStringLiteral(" · will be copied"),
                      news, false};
    GridSection earlier{QStringLiteral("Imported earlier"),
                        QString::number(done.size()) + QStringLiteral(" · already in this folder, skipped"), done,
                        true};
    std::vector<GridSection> out;
    if (filter != imported)
        for (const LeftOutWords::Group& g : LeftOutWords::groups(plan))
            out.push_back({QStringLiteral("Can’t be copied"),
                           QString::number(g.files.size()) + QStringLiteral(" · ") + LeftOutWords::briefReason(g) +
                               QStringLiteral(" · ") + LeftOutWords::remedy(plan, g),
                           g.files, false, true});
    // A filter that is neither imported nor fresh counts as All. The enumerator needs its
    // namespace here because the local section called fresh hides it.
    if (filter == imported) out.push_back(earlier);
    else if (filter == GridSections::fresh) out.push_back(fresh);
    else out.insert(out.end(), {fresh, earlier});
    std::erase_if(out, [](const GridSection& s) { return s.items.empty(); });
    return out;
}

QString sinceText(std::optional<double> lastImport, const QDateTime& now) {
    if (!lastImport) return QStringLiteral("New");
    // lastImport is in seconds since the epoch with a fraction, rounded here to milliseconds:
    // 1700000000.5 becomes 1700000000500.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*lastImport * 1000.0)));
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    // Both dates are taken in local time, so "today" ends at local midnight.
    const bool today = when.toLocalTime().date() == now.toLocalTime().date();
    return QStringLiteral("New since ") +
           british.toString(when, today ? QStringLiteral("HH:mm") : QStringLiteral("d MMM, HH:mm"));
}

QSize itemSize(int width) {
    const int w = std::max(width - insets.left() - insets.right(), 300);
    // Adding one spacing makes up for the last column having no gap after it. Width 1000 leaves w
    // = 960, so 968 / 104 gives 9 columns, each (960 - 64) / 9 = 99 wide and 66 + 19 = 85 high. At
    // the floor of 300 the division gives 2, raised to 3 columns of 94.
    const int columns = std::max((w + itemSpacing) / 104, 3);
    const int itemWidth = (w - (columns - 1) * itemSpacing) / columns;
    return QSize(itemWidth, itemWidth * 2 / 3 + 19);
}
}  // namespace GridSections
