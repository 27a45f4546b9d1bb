/*
 * Checks how the files of a plan are grouped under headings in the import window, and the two
 * small helpers beside that, the “New since” text and the item size. mixed gives a plan with new
 * and already imported files, and the tests move indices between the target's maps to fill or
 * empty a section. Comparing whole sections covers title, detail, order and items together.
 */
#include "importwindow/GridSections.h"
#include <gtest/gtest.h>

using namespace GridSections;

namespace {
double secondsOf(const QDateTime& t) { return double(t.toMSecsSinceEpoch()) / 1000.0; }

// Five files: 0, 2 and 4 are new (700 MB each), 1 and 3 are in the folder already.
ImportPlan mixed() {
    ImportPlan plan;
    for (int i = 0; i < 5; ++i)
        plan.files.push_back({QString("/c/IMG_%1.JPG").arg(i), QString("IMG_%1.JPG").arg(i), 700'000'000, 1, {}});
    ImportTarget t;
    // names and present together hold each of the five indices once. Tests that move a file must
    // take it out of one when adding it to the other.
    t.names = {{0, "IMG_0.JPG"}, {2, "IMG_2.JPG"}, {4, "IMG_4.JPG"}};
    t.present = {1, 3};
    plan.targets = {t};
    return plan;
}

std::vector<QString> titles(const std::vector<GridSection>& sections) {
    std::vector<QString> out;
    for (const auto& s : sections) out.push_back(s.title);
    return out;
}
}  // namespace

// A time on the same day as now shows the clock time alone; an earlier day adds the date. With no
// time at all the text is just “New”.
TEST(GridSections, SinceText) {
    const QDateTime now(QDate(2026, 3, 14), QTime(16, 5));
    EXPECT_EQ(sinceText(std::nullopt, now), "New");
    EXPECT_EQ(sinceText(secondsOf(QDateTime(QDate(2026, 3, 14), QTime(14, 32))), now), "New since 14:32");
    EXPECT_EQ(sinceText(secondsOf(QDateTime(QDate(2026, 3, 3), QTime(9, 5))), now), "New since 3 Mar, 09:05");
}

TEST(GridSections, TheFilterChoosesSectionsAndEmptyOnesGo) {
    const ImportPlan plan = mixed();
    // The filter needs its full name because the variable being declared has the same name and
    // hides it.
    const auto all = build(plan, GridSections::all);
    ASSERT_EQ(titles(all), (std::vector<QString>{"New", "Imported earlier"}));
    // The detail counts the bytes of the new files only.
    EXPECT_EQ(all[0], (GridSection{"New", "3 · 2.1 GB · will be copied", {0, 2, 4}, false}));
    EXPECT_EQ(all[1], (GridSection{"Imported earlier", "2 · already in this folder, skipped", {1, 3}, true}));
    EXPECT_EQ(titles(build(plan, fresh)), (std::vector<QString>{"New"}));
    EXPECT_EQ(titles(build(plan, imported)), (std::vector<QString>{"Imported earlier"}));

    ImportPlan nothingBefore = plan;
    nothingBefore.targets[0].names.insert(1, "IMG_1.JPG");
    nothingBefore.targets[0].names.insert(3, "IMG_3.JPG");
    // Files 1 and 3 have just become new, so they must leave present, and the earlier section then
    // goes instead of showing empty.
    nothingBefore.targets[0].present.clear();
    EXPECT_EQ(titles(build(nothingBefore, GridSections::all)), (std::vector<QString>{"New"}));
    EXPECT_TRUE(build(nothingBefore, imported).empty());

    ImportPlan everythingBefore = plan;
    everythingBefore.targets[0].names.clear();
    everythingBefore.targets[0].present = {0, 1, 2, 3, 4};
    EXPECT_EQ(titles(build(everythingBefore, GridSections::all)), (std::vector<QString>{"Imported earlier"}));
    EXPECT_TRUE(build(everythingBefore, fresh).empty());  // no header either
}

// Files no folder can take under their names have sections of their own, first, under All
// and New: every file of the source is in exactly one section.
TEST(GridSections, FilesLeftOutHaveASectionForEachReason) {
    ImportPlan plan = mixed();
    plan.source.isCard = true;
    plan.files[0].relative = "DCIM/IMG_0.JPG";
    plan.files.push_back({"/c/IMG_0.jpg", "DCIM/IMG_0.jpg", 700'000'000, 1, {}});
    // This file, index 6, gets no entry in names, present or unnamed. Its section comes from the
    // path that isn't valid UTF-8, kept in the last value, while the usable path is empty.
    plan.files.push_back({QString(), "DCIM/B\xff.JPG", 5, 1, "DCIM/B\xff.JPG"});
    ImportTarget& t = plan.targets[0];
    // File 0 was new in mixed and now clashes with file 5, which leaves 2 and 4: 2 × 700 MB = 1.4
    // GB.
    t.names.remove(0);
    for (int i : {0, 5}) t.unnamed[i] = {LeftOut::letterCase, "not copied (…)"};
    const auto all = build(plan, GridSections::all);
    ASSERT_EQ(titles(all), (std::vector<QString>{"Can’t be copied", "Can’t be copied", "New", "Imported earlier"}));
    EXPECT_EQ(all[0], (GridSection{"Can’t be copied", "2 · names differ only in letter case · rename one on the card",
                                   {0, 5}, false, true}));
    EXPECT_EQ(all[1], (GridSection{"Can’t be copied", "1 · name isn’t valid UTF-8 text · rename it on the card", {6}, false, true}));
    EXPECT_EQ(all[2], (GridSection{"New", "2 · 1.4 GB · will be copied", {2, 4}, false}));
    // 2 + 1 + 2 + 2 = 7, the number of files in the plan, so none is dropped or shown twice.
    std::size_t shown = 0;
    for (const auto& section : all) shown += section.items.size();
    EXPECT_EQ(shown, plan.files.size());
    EXPECT_EQ(titles(build(plan, fresh)), (std::vector<QString>{"Can’t be copied", "Can’t be copied", "New"}));
    EXPECT_EQ(titles(build(plan, imported)), (std::vector<QString>{"Imported earlier"}));
}

// Widths 200 and 340 give the same item, so it stops shrinking there. Above that the item doesn't
// grow steadily: 479 gives a wider one than 760, where more columns fit. In these rows the height
// is two thirds of the width, rounded down, plus 19: 99 gives 66 + 19 = 85.
TEST(GridSections, ItemSizeKeepsAtLeastThreeColumns) {
    const struct {
        int width;
        QSize item;
    } cases[] = {
        {760, {96, 83}}, {1000, {99, 85}}, {340, {94, 81}}, {200, {94, 81}}, {479, {103, 87}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(itemSize(c.width), c.item);
    }
}
