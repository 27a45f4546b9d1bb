// Truncated copies and random byte flips of the sample files: the readers answer or give
// nothing, never a fault (the fuzz targets go further; this runs on every build).
#include "TestFolder.h"
#include "formats/EmbeddedPreviews.h"
#include "formats/RawExif.h"
#include "formats/RawPreview.h"
#include "formats/TiffMetadataCopy.h"
#include "formats/TiffPreviews.h"
#include "imaging/Decoder.h"
#include "imaging/JpegImage.h"
#include "imaging/RawThumbnail.h"
#include "library/PhotoItem.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

void readEverything(const QByteArray& bytes, const QString& name) {
    const MemorySource source(bytes);
    (void)RawExif::read(source, name);
    (void)RawPreview::locate(source, name);
    RawExif::Info info;
    (void)RawExif::jpegExif(source, info);
    (void)TiffPreviews::largest(source);
    (void)EmbeddedPreviews::largest(source);
    (void)TiffMetadataCopy::make(source, bytes.left(16));
}

const char* const sampleFiles[] = {
    "raw/cr2/Canon_EOS_350D_stripped.cr2",
    "raw/cr3/Canon_EOS_M50_stripped.cr3",
    "raw/cr3/Canon_EOS_R6_pruned.CR3",
    "broken/Canon_EOS_R_truncated_131072.cr3",
    "raw/dng/Nikon_Z9_DX_overexposed_JXL.dng",
    "raw/nef/Nikon_D70_stripped.nef",
    "raw/raf/FujiFilm_FinePix_S5Pro_stripped.raf",
    "raw/rw2/Panasonic_DMC-LX3_stripped.rw2",
    "jpeg/o6_Samsung_SM-J327T1_subsec.jpg",
    "broken/Samsung_SM-G900P_bad_GPS_IFD.jpg",
};

}  // namespace

TEST(DamagedInput, TruncatedCopiesAndByteFlipsNeverFault) {
    QRandomGenerator random(20240501);
    for (const char* name : sampleFiles) {
        SCOPED_TRACE(name);
        const QByteArray whole = readAll(sample(name));
        ASSERT_FALSE(whole.isEmpty());
        // Only the metadata end of a large file matters to the readers; cut there densely.
        const qsizetype span = std::min<qsizetype>(whole.size(), 160 * 1024);
        for (qsizetype cut = 0; cut < span; cut += std::max<qsizetype>(1, span / 300))
            readEverything(whole.left(cut), name);
        for (int round = 0; round < 300; ++round) {
            QByteArray flipped = whole.left(span);
            for (int k = 0; k < 4; ++k) flipped[random.bounded(int(span))] = char(random.bounded(256));
            readEverything(flipped, name);
        }
    }
}

TEST(DamagedInput, DecoderOnTruncatedCopiesGivesAnImageOrNone) {
    struct Sample { const char* file; MediaKind kind; };
    const Sample samples[] = {
        {"jpeg/o1_Google_Pixel8Pro_subsec_offset_8x8.jpg", MediaKind::jpeg},
        {"raw/cr3/Canon_EOS_R6_pruned.CR3", MediaKind::raw},
        {"raw/dng/Nikon_Z9_DX_overexposed_JXL.dng", MediaKind::raw},
        {"other/Nikon_D1X_GIMP.png", MediaKind::png},
        {"other/Nikon_D1X_Photoshop.tiff", MediaKind::tiff},
        {"other/animated_40frames.gif", MediaKind::gif},
        {"video/Android_6.0.1_1080p.mp4", MediaKind::video},
        {"broken/oom_large_box.heic", MediaKind::heic},
        {"heic/Apple_iPhone7_o1.heic", MediaKind::heic},
    };
    TestFolder folder;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.file);
        const QByteArray whole = readAll(sample(s.file));
        ASSERT_FALSE(whole.isEmpty());
        const QString name = FileNames::lastComponent(QString::fromLatin1(s.file));
        for (int part : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89}) {
            const QString path = folder.write(QString::number(part) + name, whole.left(whole.size() * part / 100));
            const DecodedImage d = Decoder::decode(path, s.kind, std::nullopt, 448);
            EXPECT_LE(std::max(d.image.width(), d.image.height()), 560);
        }
    }
}

// libjpeg's errors on damaged entropy data, markers and tables end in a null or partial image.
TEST(DamagedInput, JpegDecodesOfByteFlipsGiveAnImageOrNone) {
    QRandomGenerator random(20261217);
    const QByteArray whole = readAll(sample("jpeg/xmp_label_Canon_EOS_7D.jpg"));  // 600 x 900
    ASSERT_FALSE(whole.isEmpty());
    for (int round = 0; round < 60; ++round) {
        QByteArray flipped = whole;
        // Half the rounds hit the frame header and tables (before byte 1,600), half anywhere.
        const int span = round % 2 ? int(whole.size()) : 1600;
        for (int k = 0; k < 6; ++k) flipped[random.bounded(span)] = char(random.bounded(256));
        const auto jpeg = JpegImage::open(flipped);
        if (!jpeg) continue;
        const QImage image = jpeg->decode(1 + round % 8, 4'000'000);
        if (!image.isNull()) EXPECT_EQ(image.size(), jpeg->scaledSize(1 + round % 8));
    }
}

// Preview directories that claim 0xFFFFFFF0 x 0xFFFFFFF0 pixels (ImageWidth and ImageLength
// made LONGs of that value) are passed over without multiplying the two sides: the previews
// our own walk finds by their JPEG frames still serve.
TEST(DamagedInput, PreviewSizesBeyondThePixelLimitArePassedOver) {
    struct Case { const char* file; std::vector<int> widthEntries; std::optional<QSize> shown; };
    const Case cases[] = {
        {"raw/nef/Nikon_D70_stripped.nef", {22}, std::nullopt},                      // IFD0, its only preview
        {"raw/dng/Canon_EOS_6D_lossy_reduced.dng", {22}, QSize(1024, 683)},          // IFD0's thumbnail
        {"raw/dng/Canon_EOS_6D_lossy_reduced.dng", {134992}, QSize(1024, 683)},      // SubIFD1's preview
        {"raw/dng/Canon_EOS_6D_lossy_reduced.dng", {22, 134992}, QSize(1024, 683)},  // both
    };
    TestFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.widthEntries.size()));
        QByteArray bytes = readAll(sample(c.file));
        for (int width : c.widthEntries) {
            for (int entry : {width, width + 12}) {
                ASSERT_EQ(uchar(bytes[entry]) | uchar(bytes[entry + 1]) << 8, entry == width ? 256 : 257);
                bytes.replace(entry + 2, 10, QByteArray("\x04\x00\x01\x00\x00\x00\xF0\xFF\xFF\xFF", 10));
            }
        }
        const QString path = folder.write(QString::number(++n) + FileNames::lastComponent(c.file), bytes);
        const auto preview = RawThumbnail::largestPreview(path);
        ASSERT_EQ(preview.has_value(), c.shown.has_value());
        if (preview) { EXPECT_EQ(RawExif::jpegSize(preview->data), c.shown); }
    }
}
