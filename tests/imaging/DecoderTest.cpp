// The image decoder: orientation, the size rules, each road, the histogram.
#include "TestFolder.h"
#include "imaging/Decoder.h"
#include "imaging/ImageSource.h"

#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 4 x 2 picture with a distinct colour in each corner.
QImage corners() {
    QImage image(4, 2, QImage::Format_RGB32);
    // The two middle columns stay grey, and the sides differ in length, so a wrong swap of width
    // and height shows in the size as well as in the corners.
    image.fill(Qt::gray);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(3, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(3, 1, qRgb(255, 255, 255));
    return image;
}

// One flat colour is enough because the callers compare sizes, not pixels. A failed write is
// recorded as a non-fatal failure and the path is returned all the same, so the size checks that
// follow fail too.
QString writeImage(const TestFolder& folder, const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 200));
    const QString path = folder.file(name);
    QImageWriter writer(path, format);
    writer.setQuality(30);
    EXPECT_TRUE(writer.write(image));
    return path;
}

}  // namespace

TEST(Decoder, OrientationsOneToEightTurnTheCornersAsExifSays) {
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    // The colours at the top-left, top-right, bottom-left and bottom-right of the upright result.
    struct Case { int orientation; QRgb tl, tr, bl, br; };
    // Orientation 6, for example, is a quarter turn clockwise: blue moves from the bottom left to
    // the top left and red from the top left to the top right, which gives blue, red, white,
    // green.
    const Case cases[] = {
        {1, red, green, blue, white},  {2, green, red, white, blue}, {3, white, blue, green, red},
        {4, blue, white, red, green},  {5, red, blue, green, white}, {6, blue, red, white, green},
        {7, white, green, blue, red},  {8, green, white, red, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QImage out = Decoder::rotate(corners(), c.orientation);
        // Orientations 5 to 8 swap the sides, so 4 x 2 becomes 2 x 4. The check is fatal because
        // the pixel reads below would fall outside a picture of another size.
        ASSERT_EQ(out.size(), c.orientation >= 5 ? QSize(2, 4) : QSize(4, 2));
        const int r = out.width() - 1, b = out.height() - 1;
        // The mask drops the alpha byte, so the comparison is about colour alone and holds
        // whatever format the rotation returns.
        EXPECT_EQ(out.pixel(0, 0) & 0xFFFFFF, c.tl & 0xFFFFFF);
        EXPECT_EQ(out.pixel(r, 0) & 0xFFFFFF, c.tr & 0xFFFFFF);
        EXPECT_EQ(out.pixel(0, b) & 0xFFFFFF, c.bl & 0xFFFFFF);
        EXPECT_EQ(out.pixel(r, b) & 0xFFFFFF, c.br & 0xFFFFFF);
    }
}

TEST(Decoder, SizeRules) {
    struct Case { QSize stored; std::optional<int> maxPixel; int factor; QSize decoded; bool shrink; };
    // In these rows the factor is the largest of 1, 2, 4 and 8 that keeps the longer side at or
    // above maxPixel: 1200 at 448 gives 2, since 1200 / 4 = 300 is too small. The shrink starts
    // when the decoded longer side is above 1.25 times maxPixel, which is 560 for 448 and 1280 for
    // 1024. Without a maxPixel neither step applies.
    const Case cases[] = {
        {{6000, 4000}, 448, 8, {750, 500}, true},
        {{6000, 4000}, 2000, 2, {3000, 2000}, false},
        {{6000, 4000}, std::nullopt, 1, {6000, 4000}, false},
        {{1200, 800}, 448, 2, {600, 400}, true},
        {{500, 400}, 448, 1, {500, 400}, false},  // 500 is not above 560
        {{561, 400}, 448, 1, {561, 400}, true},
        {{4000, 6000}, 1024, 4, {1000, 1500}, true},
        {{4000, 6000}, 1025, 4, {1000, 1500}, false},  // previews above 1024 are never shrunk
        {{0, 0}, 448, 1, {0, 0}, false},
    };
    for (const Case& c : cases) {
        // A missing maxPixel appears as 0 in the trace, which no row uses as a real limit.
        SCOPED_TRACE(QString("%1x%2 @ %3").arg(c.stored.width()).arg(c.stored.height()).arg(c.maxPixel.value_or(0)).toStdString());
        EXPECT_EQ(Decoder::subsampleFactor(c.stored, c.maxPixel), c.factor);
        EXPECT_EQ(Decoder::needsShrink(c.decoded, c.maxPixel), c.shrink);
    }
}

TEST(Decoder, JpegAndPngSizesEndToEnd) {
    TestFolder folder;
    const QString big = writeImage(folder, "big.jpg", {6000, 4000}, "jpeg");
    const QString mid = writeImage(folder, "mid.jpg", {1200, 800}, "jpeg");
    const QString png = writeImage(folder, "small.png", {500, 400}, "png");
    struct Case { QString path; MediaKind kind; std::optional<int> maxPixel; QSize expected; };
    // Both steps act together here. 6000 x 4000 at 448 is read at 1/8 as 750 x 500 and then shrunk
    // to 448 wide; the height 500 * 448 / 750 = 298.67 is cut to 298, not rounded to 299. At 2000
    // the 3000 x 2000 read is kept as it is, and the PNG stays whole because 500 is not above 560.
    const Case cases[] = {
        {big, MediaKind::jpeg, 448, {448, 298}},
        {big, MediaKind::jpeg, 2000, {3000, 2000}},
        {big, MediaKind::jpeg, std::nullopt, {6000, 4000}},
        {mid, MediaKind::jpeg, 448, {448, 298}},
        {png, MediaKind::png, 448, {500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 @ %2").arg(c.path).arg(c.maxPixel.value_or(0)).toStdString());
        const DecodedImage d = Decoder::decode(c.path, c.kind, std::nullopt, c.maxPixel);
        EXPECT_EQ(d.image.size(), c.expected);
        EXPECT_EQ(d.label, "file");
        EXPECT_GE(d.milliseconds, 0);
    }
    // The DCT-scaled read itself gives 1/8 of each side.
    auto source = ImageSource::open(big, MediaKind::jpeg);
    // Fatal, because the next line dereferences the source.
    ASSERT_TRUE(source);
    EXPECT_EQ(source->read(1, 0).size(), QSize(750, 500));
}

TEST(Decoder, EachRoadOnTheSamples) {
    struct Case { const char* file; MediaKind kind; std::optional<int> orientation; std::optional<int> maxPixel; QSize expected; const char* label; };
    // The label tells which road produced the picture, and it is set even when decoding fails.
    // QSize(0, 0) is the size of a null QImage, so those rows expect a failure without a crash. In
    // the row with orientation 6, the 1620 x 1080 preview shrinks to 448 x 298 and the turn then
    // makes it 298 x 448; for raw files the orientation argument does count.
    const Case cases[] = {
        {"jpeg/o6_Samsung_SM-J327T1_subsec.jpg", MediaKind::jpeg, std::nullopt, 448, {336, 448}, "file"},
        {"jpeg/o6_Samsung_SM-J327T1_subsec.jpg", MediaKind::jpeg, 1, std::nullopt, {1932, 2576}, "file"},  // the argument is not used
        {"jpeg/o8_Canon_PowerShot_A85.jpg", MediaKind::jpeg, std::nullopt, std::nullopt, {2272, 1704}, "file"},
        {"raw/cr3/Canon_EOS_R6_pruned.CR3", MediaKind::raw, std::nullopt, std::nullopt, {1620, 1080}, "CR3 PRVW preview"},
        {"raw/cr3/Canon_EOS_R6_pruned.CR3", MediaKind::raw, 6, 448, {298, 448}, "CR3 PRVW preview"},
        {"raw/dng/Canon_EOS_6D_lossy_reduced.dng", MediaKind::raw, std::nullopt, std::nullopt, {1024, 683}, "ImageIO RAW"},
        {"raw/nef/Nikon_D70_stripped.nef", MediaKind::raw, std::nullopt, 448, QSize(0, 0), "file"},  // it has no JPEG preview
        {"other/Nikon_D1X_Photoshop.tiff", MediaKind::tiff, std::nullopt, 448, {200, 130}, "file"},
        {"other/animated_40frames.gif", MediaKind::gif, std::nullopt, 448, {40, 30}, "file"},
        {"video/Apple_CoreMedia_portrait_rot90.mp4", MediaKind::video, std::nullopt, std::nullopt, {1080, 1920}, "video frame"},
        {"video/Android_6.0.1_1080p.mp4", MediaKind::video, std::nullopt, 448, {448, 252}, "video frame"},
        {"broken/zero_bytes.mov", MediaKind::video, std::nullopt, 448, QSize(0, 0), "video frame"},
        {"broken/truncated_atom_poc.mov", MediaKind::video, std::nullopt, 448, QSize(0, 0), "video frame"},
        {"broken/oom_large_box.heic", MediaKind::heic, std::nullopt, 448, QSize(0, 0), "file"},
        {"broken/Canon_EOS_R_truncated_131072.cr3", MediaKind::raw, std::nullopt, 448, QSize(0, 0), "file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodedImage d = Decoder::decode(sample(c.file), c.kind, c.orientation, c.maxPixel);
        EXPECT_EQ(d.image.size(), c.expected);
        EXPECT_EQ(d.label, c.label);
        // A null image has no valid format, so the rows that expect a failure skip this check.
        // Code that reads the pixels can count on 32 bits per pixel.
        if (!d.image.isNull()) {
            EXPECT_TRUE(d.image.format() == QImage::Format_RGB32 || d.image.format() == QImage::Format_ARGB32_Premultiplied);
        }
    }
}

TEST(Decoder, HeicComesOutTurnedOnce) {
    const DecodedImage d = Decoder::decode(sample("heic/Apple_iPhone13ProMax_irot270_o6.heic"), MediaKind::heic, std::nullopt, 448);
    // The longer side, 504, is above 448 but not above 560, so no shrink follows. One more quarter
    // turn would swap the sides to 504 x 378.
    EXPECT_EQ(d.image.size(), QSize(378, 504));
    EXPECT_EQ(d.image.colorSpace(), QColorSpace(QColorSpace::SRgb));  // converted from Display P3
}

TEST(Decoder, FileOrientation) {
    // The orientation can be read even where the picture cannot: decoding this same truncated file
    // gives a null image in the samples test above.
    EXPECT_EQ(Decoder::fileOrientation(sample("broken/Canon_EOS_R_truncated_131072.cr3")), 6);
    EXPECT_EQ(Decoder::fileOrientation(sample("jpeg/o8_Canon_PowerShot_A85.jpg")), 8);
    EXPECT_EQ(Decoder::fileOrientation(sample("broken/Sony_ZV-E10_truncated_100000.arw")), 6);
    EXPECT_EQ(Decoder::fileOrientation(sample("raw/cr2/Canon_EOS_350D_stripped.cr2")), 1);
    // A path that cannot be opened gives 1, the upright orientation, so callers need no separate
    // error case.
    EXPECT_EQ(Decoder::fileOrientation(QStringLiteral("/nonexistent.jpg")), 1);
}

TEST(Decoder, HistogramOfBlackWhiteTinyAndTallImages) {
    QImage black(40, 30, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage white(40, 30, QImage::Format_RGB32);
    white.fill(Qt::white);
    const auto dark = Decoder::histogram(black), light = Decoder::histogram(white);
    // The sizes are checked fatally before the indexing below. There are 64 buckets of four grey
    // levels each, so black (0) falls in bucket 0 and white (255) in 255 / 4 = 63.
    ASSERT_EQ(dark.size(), 64);
    ASSERT_EQ(light.size(), 64);
    EXPECT_EQ(dark[0], 1.0);
    EXPECT_EQ(light[63], 1.0);
    // The loop leaves out both ends because dark[0] and light[63] hold 1.0; the line after it
    // checks the two opposite ends.
    for (int i = 1; i < 63; ++i) EXPECT_EQ(dark[i] + light[i], 0.0);
    EXPECT_EQ(dark[63] + light[0], 0.0);

    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(128, 128, 128));
    const auto single = Decoder::histogram(one);
    ASSERT_EQ(single.size(), 64);
    // Grey 128 falls in bucket 128 / 4 = 32. A single pixel is enough to reach 1.0, so the values
    // do not depend on the size of the picture.
    EXPECT_EQ(single[128 / 4], 1.0);

    // A 1 x 200,000 strip would ask for 32 million grey rows; the rows are capped.
    QImage tall(1, 200000, QImage::Format_Grayscale8);
    tall.fill(200);
    EXPECT_EQ(Decoder::histogram(tall).size(), 64);
    // A null image gives an empty list, not 64 zeros, so callers must check the size before they
    // index.
    EXPECT_TRUE(Decoder::histogram(QImage()).isEmpty());
}
