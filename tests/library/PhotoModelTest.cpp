/*
 * Checks the pieces that a sorted photo list is built from: the media kind for an extension, the
 * fields makePhoto fills in, the text form of sort keys, the natural order of names and
 * Sorter::sort itself. The sorting tests build items with the local photo helper and mostly
 * compare the resulting file names. They rely on the name order tested before them, because names
 * also break ties between equal times.
 */
#include "formats/MediaKind.h"
#include "library/PhotoItem.h"
#include "library/Sorter.h"
#include <gtest/gtest.h>
#include <set>

TEST(Formats, KindByExtensionInAnyCase) {
    struct Case { const char* ext; std::optional<MediaKind> kind; };
    // Extensions are given without a dot. Sidecars, unknown types and an empty extension have no
    // kind, which is nullopt and not an error.
    const Case cases[] = {
        {"JPG", MediaKind::jpeg}, {"jpeg", MediaKind::jpeg}, {"Jpeg", MediaKind::jpeg},
        {"DNG", MediaKind::raw},  {"cr3", MediaKind::raw},   {"heif", MediaKind::heic},
        {"HIF", MediaKind::heic}, {"hif", MediaKind::heic},
        {"TIF", MediaKind::tiff}, {"gif", MediaKind::gif},   {"png", MediaKind::png},
        {"MOV", MediaKind::video}, {"m4v", MediaKind::video},
        {"xmp", std::nullopt},    {"txt", std::nullopt},     {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(Formats::kind(c.ext), c.kind) << c.ext;
}

TEST(PhotoItem, FieldsAndIdentity) {
    auto a = makePhoto("/shoot/IMG_0001.cr3", MediaKind::raw, 10, 5.5);
    auto b = makePhoto("/shoot/IMG_0001.cr3", MediaKind::raw, 10, 5.5);
    EXPECT_EQ(a->name, "IMG_0001.cr3");
    // ext is upper case whatever the file uses, while name keeps its own case.
    EXPECT_EQ(a->ext, "CR3");
    EXPECT_EQ(a->baseName(), "IMG_0001");
    EXPECT_EQ(a->orientation, 1);
    EXPECT_FALSE(a->metaLoaded);
    // Both were made from the same arguments, yet they differ: a PhotoRef stands for one object
    // and not for a path, so a set holds both.
    EXPECT_NE(a, b);
    std::set<PhotoRef> both{a, b};
    EXPECT_EQ(both.size(), 2u);
    EXPECT_EQ(makePhoto("/x/noext", MediaKind::jpeg, 0, 0)->ext, "");
}

TEST(SortKey, OnlyExactNames) {
    EXPECT_EQ(SortKeys::fromString("capture"), SortKey::capture);
    // The text must match in case too; anything else gives nullopt and leaves the default to the
    // caller.
    EXPECT_EQ(SortKeys::fromString("Capture"), std::nullopt);
    EXPECT_EQ(SortKeys::toString(SortKey::modified), "modified");
}

TEST(NaturalCompare, FileManagerOrder) {
    struct Case { const char* a; const char* b; int sign; };
    // Runs of digits compare as numbers, so 2 comes before 10, and letters compare without case.
    // The last pair is too large for a 64-bit integer, so digits can't simply be converted to one.
    const Case cases[] = {
        {"KT1_0002.CR3", "KT1_0010.CR3", -1}, {"KT1_0010.CR3", "KT1_0100.CR3", -1},
        {"IMG_2.JPG", "IMG_10.JPG", -1},      {"img_a.jpg", "IMG_B.jpg", -1},
        {"IMG_0001.CR3", "IMG_0001.JPG", -1}, {"abc", "ABC", 0},
        {"a", "a1", -1},                      {"x99999999999999999999", "x100000000000000000000", -1}};
    for (const auto& c : cases) {
        const int r = naturalCompare(c.a, c.b);
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, or a sort using this order could give
        // inconsistent results.
        EXPECT_EQ((naturalCompare(c.b, c.a) > 0) - (naturalCompare(c.b, c.a) < 0), -c.sign);
    }
}

namespace {
// Leaving out captured gives a photo whose capture time is not known.
PhotoRef photo(const char* name, double modified, std::optional<double> captured = {}) {
    auto p = makePhoto(QString("/f/") + name, MediaKind::jpeg, 1, modified);
    p->captured = captured;
    return p;
}
QStringList names(const std::vector<PhotoRef>& v) {
    QStringList out;
    for (auto& p : v) out << p->name;
    return out;
}
}  // namespace

TEST(Sorter, ByNameAndDirections) {
    std::vector<PhotoRef> in{photo("IMG_10.JPG", 1), photo("IMG_2.JPG", 2), photo("IMG_1.JPG", 3)};
    EXPECT_EQ(names(Sorter::sort(in, SortKey::name, true)),
              QStringList({"IMG_1.JPG", "IMG_2.JPG", "IMG_10.JPG"}));
    EXPECT_EQ(names(Sorter::sort(in, SortKey::name, false)),
              QStringList({"IMG_10.JPG", "IMG_2.JPG", "IMG_1.JPG"}));
    EXPECT_EQ(names(in), QStringList({"IMG_10.JPG", "IMG_2.JPG", "IMG_1.JPG"}));  // input unchanged
}

TEST(Sorter, CaptureFallsBackToModifiedAndTiesByName) {
    // The times that count are 50, 50, 60 and 70: B.JPG has no capture time and uses its modified
    // time, while A.JPG uses 70 and not its modified 10. The two at 50 are ordered by name, CR3
    // before JPG.
    std::vector<PhotoRef> in{photo("IMG_0001.JPG", 100, 50), photo("IMG_0001.CR3", 90, 50),
                             photo("B.JPG", 60), photo("A.JPG", 10, 70)};
    EXPECT_EQ(names(Sorter::sort(in, SortKey::capture, true)),
              QStringList({"IMG_0001.CR3", "IMG_0001.JPG", "B.JPG", "A.JPG"}));
    // Descending is the exact reverse, ties included, so the JPG now comes before the CR3.
    EXPECT_EQ(names(Sorter::sort(in, SortKey::capture, false)),
              QStringList({"A.JPG", "B.JPG", "IMG_0001.JPG", "IMG_0001.CR3"}));
}

TEST(Sorter, EqualItemsKeepOrderAscendingAndSwapDescending) {
    // Name and time are equal, so only the identity of the references can show which item came
    // first. That is why this test compares the items and not their names.
    auto a = photo("same.jpg", 5), b = photo("same.jpg", 5);
    EXPECT_EQ(Sorter::sort({a, b}, SortKey::modified, true), (std::vector<PhotoRef>{a, b}));
    EXPECT_EQ(Sorter::sort({a, b}, SortKey::modified, false), (std::vector<PhotoRef>{b, a}));
    EXPECT_TRUE(Sorter::sort({}, SortKey::name, true).empty());
}
