// Hostile RAW files and large TIFFs: what the readers take from them stays within a small
// multiple of what a real file of that kind needs, counted through the source they read from.
#include "CountingSource.h"
#include "HostileShapes.h"
#include "TestFolder.h"
#include "formats/EmbeddedPreviews.h"
#include "formats/ImageMetadata.h"
#include "formats/TiffMetadataCopy.h"
#include "formats/TiffPreviews.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace HostileShapes;

// What one reader made of a file, and how many directories it read on the way.
struct Outcome {
    bool found = false;
    int directories = 0;
    int named = 0;  // directory offsets taken from the entries
};

Outcome previewWalk(const ByteSource& source) {
    const auto scan = TiffPreviews::scan(source);
    if (!scan) return {};
    return {scan->largest.has_value(), scan->directories, scan->named};
}

Outcome embeddedPreview(const ByteSource& source) { return {EmbeddedPreviews::largest(source).has_value()}; }

Outcome metadata(const ByteSource& source) { return {ImageMetadata::open(source) != nullptr}; }

Outcome metadataCopy(const ByteSource& source) {
    QByteArray head(8, '\0');
    if (!source.read(0, head.data(), 8)) return {};
    const auto copy = TiffMetadataCopy::make(source, head);
    if (!copy) return {};
    return {true, copy->directories};
}

constexpr int64_t KiB = 1024, MiB = 1024 * KiB;

}  // namespace

TEST(HostileShapes, WorkAndMemoryStayBounded) {
    struct Row {
        const char* name;
        SparseFile shape;
        std::function<Outcome(const ByteSource&)> read;
        bool found;
        int64_t maxBytesRead;  // in all
        int64_t maxLargest;    // in one read: the largest buffer filled at once
        int maxDirectories;
        int maxNamed;
    };
    const SparseFile chained = subIfdFlood(Flood::chained), every = subIfdFlood(Flood::everyDirectory);
    const SparseFile markerless = markerlessPreview(), claim = claimedPreview(255 * MiB),
                     scanner = scannerTiff();
    const Row rows[] = {
        // Every directory is read once at most, and no more offsets are taken from the entries
        // than a real file names: a few readings of the directories at most.
        {"NEF of 32 x 999 chained SubIFD entries: preview walk", chained, previewWalk, false, chained.size / 4, 16,
         32, 256},
        {"NEF of 32 x 999 chained SubIFD entries: metadata copy", chained, metadataCopy, true, chained.size / 2,
         12 * KiB, 32, 0},
        {"NEF of 32 x 999 SubIFD entries naming all: preview walk", every, previewWalk, false, 2 * every.size, 16,
         32, 256},
        {"NEF of 32 x 999 SubIFD entries naming all: metadata copy", every, metadataCopy, true, 3 * every.size,
         12 * KiB, 32, 0},
        // The region is measured once, and gives up after 64 KiB without a marker.
        {"RW2 naming one markerless region 999 times: preview", markerless, embeddedPreview, false, 96 * KiB,
         4 * KiB, 0, 0},
        {"RW2 naming one markerless region 999 times: metadata", markerless, metadata, true, 1 * MiB + 64 * KiB,
         1 * MiB, 0, 0},
        // Longer than any preview: not measured, never copied.
        {"NEF claiming a 255 MB preview: preview", claim, embeddedPreview, false, 4 * KiB, 16, 0, 0},
        {"NEF claiming a 255 MB preview: metadata", claim, metadata, true, 1 * MiB + 4 * KiB, 1 * MiB, 0, 0},
        // Its first megabyte, then the directories and their values by their offsets.
        {"500 MB TIFF with its directories at the end: metadata", scanner, metadata, true, 1 * MiB + 16 * KiB,
         1 * MiB, 0, 0},
    };
    TestFolder folder;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.file(QStringLiteral("shape%1").arg(++n));
        ASSERT_TRUE(row.shape.write(path));
        ASSERT_EQ(QFileInfo(path).size(), row.shape.size);
        const auto file = FileSource::open(path);
        ASSERT_TRUE(file);
        const CountingSource counted(*file);
        const Outcome outcome = row.read(counted);
        EXPECT_EQ(outcome.found, row.found);
        EXPECT_LE(counted.bytesRead(), row.maxBytesRead);
        EXPECT_LE(counted.largestRead(), row.maxLargest);
        EXPECT_LE(outcome.directories, row.maxDirectories);
        EXPECT_LE(outcome.named, row.maxNamed);
    }
}

// The 500 MB TIFF gives what its directories say, read by their offsets.
TEST(HostileShapes, LargeTiffGivesItsMetadata) {
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("scan.tif"));
    ASSERT_TRUE(scannerTiff().write(path));
    const auto image = ImageMetadata::open(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelSize(), QSize(scanWidth, scanHeight));
    EXPECT_EQ(ImageMetadata::orientation(*image), 6);
    const auto model = image->exif("Exif.Image.Model");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->text, QString::fromLatin1(scanModel.chopped(1)));
    const auto original = image->exif("Exif.Photo.DateTimeOriginal");
    ASSERT_TRUE(original);
    EXPECT_EQ(original->text, QString::fromLatin1(scanDate.chopped(1)));
}
