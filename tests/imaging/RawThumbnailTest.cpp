// The largest previews of other makers' RAW files, read by their offsets: the same picture as
// Exiv2 finds in the whole file, never the whole file read to find it, and never a claimed
// range copied that cannot be a preview.
#include "CountingSource.h"
#include "HostileShapes.h"
#include "ImageDifference.h"
#include "TestFolder.h"
#include "formats/ByteSource.h"
#include "formats/ImageMetadata.h"
#include "imaging/Decoder.h"
#include "imaging/RawThumbnail.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct Exiv2Preview {
    QByteArray data;
    int orientation = 1;
};

// What Exiv2 gives from the whole file in memory: its preview with the most pixels.
std::optional<Exiv2Preview> exiv2Largest(const QByteArray& bytes) {
    const auto image = ImageMetadata::read(bytes);
    if (!image) return std::nullopt;
    const auto list = image->previews();
    if (!list || list->empty()) return std::nullopt;
    std::size_t best = 0;
    for (std::size_t i = 1; i < list->size(); ++i) {
        const auto pixels = [&](std::size_t k) { return uint64_t((*list)[k].width) * (*list)[k].height; };
        if (pixels(i) > pixels(best)) best = i;
    }
    auto data = image->previewData(best);
    if (!data) return std::nullopt;
    return Exiv2Preview{*data, ImageMetadata::orientation(*image).value_or(1)};
}

}  // namespace

// Exiv2 hands some previews over wrapped in a TIFF of its making (a DNG's JPEG-compressed
// strip, a NEF's uncompressed thumbnail), so pictures are compared, not bytes: the same size
// and nearly the same pixels (two JPEG decoders may round differently).
TEST(RawThumbnail, SamplesGiveThePictureExiv2FindsOrALargerOne) {
    enum class Against { same, larger, undecodable };
    struct Case { const char* file; std::optional<QSize> size; Against exiv2; };
    const Case cases[] = {
        {"raw/raf/FujiFilm_FinePix_S5Pro_stripped.raf", QSize(160, 120), Against::same},  // the JPEG's IFD1
        {"raw/rw2/Panasonic_DMC-LX3_stripped.rw2", QSize(8, 8), Against::same},
        {"raw/dng/Canon_EOS_6D_lossy_reduced.dng", QSize(1024, 683), Against::same},
        // The maker note's PreviewIFD, which Exiv2 does not reach.
        {"raw/dng/Nikon_Z9_DX_overexposed_JXL.dng", QSize(640, 424), Against::larger},
        // Only an uncompressed thumbnail whose strip the sample lost: nothing to show either way.
        {"raw/nef/Nikon_D70_stripped.nef", std::nullopt, Against::undecodable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto preview = RawThumbnail::largestPreview(sample(c.file));
        const auto exiv2 = exiv2Largest(readAll(sample(c.file)));
        ASSERT_TRUE(exiv2);
        const QImage theirs = QImage::fromData(exiv2->data);
        ASSERT_EQ(preview.has_value(), c.size.has_value());
        if (!preview) {
            EXPECT_TRUE(theirs.isNull());
            continue;
        }
        const QImage ours = QImage::fromData(preview->data, "JPEG");
        EXPECT_EQ(ours.size(), *c.size);
        EXPECT_EQ(preview->orientation, exiv2->orientation);
        if (c.exiv2 == Against::same) {
            ASSERT_EQ(theirs.size(), ours.size());
            EXPECT_LT(meanDifference(ours, theirs), 2.0);
        } else {
            EXPECT_GT(ours.width() * ours.height(), theirs.width() * theirs.height());
        }
    }
}

// The samples grown to 1 GiB of unwritten space after their last byte (a file of that size
// costs nothing on disk): the preview is still found, reading a few blocks, not the file.
TEST(RawThumbnail, ReadsThePreviewAndItsDirectoriesOnly) {
    const char* const files[] = {
        "raw/raf/FujiFilm_FinePix_S5Pro_stripped.raf",
        "raw/rw2/Panasonic_DMC-LX3_stripped.rw2",
        "raw/dng/Canon_EOS_6D_lossy_reduced.dng",
    };
    TestFolder folder;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const QString path = folder.write(QFileInfo(file).fileName(), readAll(sample(file)));
        ASSERT_TRUE(QFile::resize(path, qint64(1) << 30));
        ByteSourceStats::reset();
        const auto preview = RawThumbnail::largestPreview(path);
        ASSERT_TRUE(preview);
        EXPECT_LT(ByteSourceStats::totalRead(), preview->data.size() + 256 * 1024);
    }
}

// A preview is copied only once its headers show a frame, and only when it is no longer than a
// preview can be: a RAW file claiming hundreds of megabytes of preview costs a few reads.
TEST(RawThumbnail, ClaimedPreviewsAreCopiedOnlyWhereTheyCanBePreviews) {
    struct Case { const char* name; SparseFile shape; bool copied; int64_t maxLargest; };
    const int64_t MiB = 1 << 20;
    const Case cases[] = {
        {"a 255 MB claim", HostileShapes::claimedPreview(255 * MiB), false, 16},
        {"a claim one byte longer than any preview", HostileShapes::claimedPreview(ByteSource::maxCopy + 1), false,
         16},
        {"a 1 MB preview", HostileShapes::claimedPreview(MiB), true, MiB},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QStringLiteral("claim.nef"));
        ASSERT_TRUE(c.shape.write(path));
        const auto file = FileSource::open(path);
        ASSERT_TRUE(file);
        const CountingSource counted(*file);
        const auto preview = RawThumbnail::largestPreview(counted);
        EXPECT_EQ(preview.has_value(), c.copied);
        EXPECT_LE(counted.largestRead(), c.maxLargest);
        EXPECT_LE(counted.bytesRead(), c.maxLargest + 16 * 1024);
    }
}

// The Canon road copies a CR2's JPEG only once its headers are checked and within the same
// bound; a claim of 255 MB falls through to the other road, which refuses it too.
TEST(RawThumbnail, DecoderReadsLittleOfAClaimedCanonPreview) {
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("claim.cr2"));
    ASSERT_TRUE(HostileShapes::claimedPreview(int64_t(255) << 20, true).write(path));
    ByteSourceStats::reset();
    const DecodedImage decoded = Decoder::decode(path, MediaKind::raw, std::nullopt, 448);
    EXPECT_TRUE(decoded.image.isNull());
    EXPECT_LT(ByteSourceStats::totalRead(), 256 * 1024);
}
