#pragma once
#include "import/ImportModel.h"
#include <QDateTime>
#include <QMargins>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

// The card grid's rules, without widgets: which sections it shows for a plan and the
// filter, their titles, and the size of its items for a width. Main thread.
namespace GridSections {
// The filter's segments, in order.
enum Filter { all = 0, fresh = 1, imported = 2 };

struct GridSection {
    QString title;
    QString detail;
    std::vector<int> items;  // indices into the plan's files, in plan order
    bool imported = false;   // files already in the folder, skipped
    bool leftOut = false;    // files no try copies as things stand
    bool operator==(const GridSection&) const = default;
};

// "New" and "Imported earlier" as the filter asks, each only when it has files. Files the
// import leaves out come first, in a "Can’t be copied" section for each reason, under All
// and New alike, since they are in no folder: so every file of the source is in one section.
std::vector<GridSection> build(const ImportPlan& plan, int filter, const QDateTime& now = QDateTime::currentDateTime());
// "New", or "New since 14:32" after an import today, "New since 3 Mar, 09:05" before.
QString sinceText(std::optional<double> lastImport, const QDateTime& now = QDateTime::currentDateTime());

// The grid's spacings: 8 between items, 12 between lines; sections are inset 4 at the
// top, 20 at the sides and 18 at the bottom, under a header as wide as the grid.
inline constexpr int itemSpacing = 8;
inline constexpr int lineSpacing = 12;
inline constexpr QMargins insets{20, 4, 20, 18};  // left, top, right, bottom
inline constexpr int headerHeight = 34;
// At least three columns of items about a hundred points wide: the picture (two thirds
// as high as wide), then the name line.
QSize itemSize(int width);
}  // namespace GridSections
