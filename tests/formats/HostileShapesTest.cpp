// Hostile RAW files and large TIFFs: what the readers take from them stays within a small
// multiple of what a real file of that kind needs, counted through the source they read from.
#include "CountingSource.h"
#include "HostileShapes.h"
#include "TestFolder.h"
#include "formats/EmbeddedPreviews.h"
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
    const SparseFile markerless = markerlessPreview(), claim = claimedPreview(255 * MiB);
    const Row rows[] = {
        // Every directory is read once at most, and no more offsets are taken from the entries
        // than a real file names: a few readings of the directories at most.
        {"NEF of 32 x 999 chained SubIFD entries: preview walk", chained, previewWalk, false, chained.size / 4, 16,
         32, 256},
        {"NEF of 32 x 999 SubIFD entries naming all: preview walk", every, previewWalk, false, 2 * every.size, 16,
         32, 256},
        // The region is measured once, and gives up after 64 KiB without a marker.
        {"RW2 naming one markerless region 999 times: preview", markerless, embeddedPreview, false, 96 * KiB,
         4 * KiB, 0, 0},
        // Longer than any preview: not measured, never copied.
        {"NEF claiming a 255 MB preview: preview", claim, embeddedPreview, false, 4 * KiB, 16, 0, 0},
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
