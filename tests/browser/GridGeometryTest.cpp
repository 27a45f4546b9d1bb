/*
 * Pins the grid's arithmetic to worked numbers: how many columns a width and slider value give,
 * how large a cell becomes, and which slider value leads to a wanted column count. The thumbnail
 * cell is checked as plain geometry and as the badge and tag colour it takes from a photo, without
 * being shown.
 */
#include "browser/GridGeometry.h"
#include "browser/ThumbCell.h"
#include "library/Palette.h"
#include <gtest/gtest.h>

TEST(GridGeometry, ColumnsCellSizeAndSliderRange) {
    struct Case {
        double clip, slider;
        int columns, width, height;
        double maximum;
    } cases[] = {
        {1000, 170, 5, 184, 216, 481.5},
        {100, 170, 1, 119, 151, 320},  // inner width clamped to 120
        {1000, 90, 9, 96, 128, 481.5},
    };
    // In each case the height is the width plus 32.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        EXPECT_EQ(GridGeometry::columns(c.clip, c.slider), c.columns);
        EXPECT_EQ(GridGeometry::cellSize(c.clip, c.slider), QSize(c.width, c.height));
        EXPECT_DOUBLE_EQ(GridGeometry::sliderMaximum(c.clip), c.maximum);
    }
}

TEST(GridGeometry, TargetsLandOnTheirColumnCount) {
    // The targets for 1000 fit 988 / n − 12.5: for 4 columns 247 − 12.5 = 234.5. The one for 2
    // columns is also the slider's maximum above.
    EXPECT_DOUBLE_EQ(GridGeometry::thumbTarget(1000, 4), 234.5);
    EXPECT_NEAR(GridGeometry::thumbTarget(1000, 3), 316.8333, 1e-4);
    EXPECT_DOUBLE_EQ(GridGeometry::thumbTarget(1000, 2), 481.5);
    EXPECT_DOUBLE_EQ(GridGeometry::thumbTarget(1000, 1), 975.5);
    EXPECT_NEAR(GridGeometry::thumbTarget(1000, 10), 86.3, 1e-9);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(GridGeometry::columns(1000, GridGeometry::thumbTarget(1000, n)), n) << n;
}

TEST(ThumbCell, PartsOfA200By232Cell) {
    // Measured from the bottom edge: picture (8, 40) 184 × 184, name (8, 17), strip (8, 8),
    // badge (12, 204); here in top-left coordinates.
    const auto l = ThumbCell::layout(QSizeF(200, 232));
    // Each top is the height less offset and part: the name starts at 232 − 17 − 17 = 198, the
    // strip at 232 − 8 − 5 = 219.
    EXPECT_EQ(l.picture, QRectF(8, 8, 184, 184));
    EXPECT_EQ(l.name, QRectF(8, 198, 184, 17));
    EXPECT_EQ(l.tagBar, QRectF(8, 219, 184, 5));
    EXPECT_EQ(l.badge, QRectF(12, 12, 52, 16));
}

TEST(ThumbCell, BadgeByKind) {
    struct Case {
        const char* path;
        MediaKind kind;
        QString badge;
    } cases[] = {
        {"/p/CLIP.MP4", MediaKind::video, QStringLiteral(" \u25B6 MP4")},
        {"/p/clip.mov", MediaKind::video, QStringLiteral(" \u25B6 MOV")},
        {"/p/anim.gif", MediaKind::gif, QStringLiteral(" GIF")},
        {"/p/IMG_1.JPG", MediaKind::jpeg, QString()},
    };
    for (const Case& c : cases) {
        ThumbCell cell;
        cell.configure(PhotoItem(c.path, c.kind, 1, 0), std::nullopt);
        // The text comes from the extension in capitals, with a triangle for videos; a JPEG has
        // none.
        EXPECT_EQ(cell.badge(), c.badge) << c.path;
        EXPECT_EQ(cell.representedURL, QString(c.path));
        // Configured without a colour, the cell falls back to the neutral track.
        EXPECT_EQ(cell.tagColour(), Theme::tagTrack());
    }
}
