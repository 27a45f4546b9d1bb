// Finding the largest preview of ORF, RW2, RAF and TIFF-based RAW files by their offsets, on
// small hand-made containers.
#include "TiffFixture.h"
#include "formats/EmbeddedPreviews.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t SHORT = 3, LONG = 4, UNDEFINED = 7, IFD = 13;

// An ORF ("IIRO") whose IFD0 names a 160 x 120 thumbnail and whose Olympus maker note names
// a 640 x 480 preview through its camera settings, with offsets from the note's start.
QByteArray orf() {
    Fixture f(4000);
    f.bytes(0, "IIRO");
    f.u32(4, 8);
    f.ifd(8, {{274, SHORT, 1, 6}, {513, LONG, 1, 2000}, {514, LONG, 1, 60}, {34665, LONG, 1, 100}});
    f.ifd(100, {{37500, UNDEFINED, 200, 200}});
    f.bytes(200, QByteArray("OLYMPUS\0II\x03\0", 12));
    f.ifd(212, {{0x2020, IFD, 1, 100}});               // settings at 200 + 100
    f.ifd(300, {{0x0101, LONG, 1, 2800}, {0x0102, LONG, 1, 60}});  // the preview at 200 + 2800
    f.bytes(2000, Fixture::jpeg(160, 120));
    f.bytes(3000, Fixture::jpeg(640, 480));
    return f.bytes();
}

// A RW2 ("IIU\0") whose IFD0 holds its JpgFromRaw in tag 0x002E.
QByteArray rw2() {
    Fixture f(2000);
    f.bytes(0, QByteArray("IIU\0", 4));
    f.u32(4, 24);
    f.ifd(24, {{0x002E, UNDEFINED, uint32_t(Fixture::jpeg(1920, 1440).size()), 500}, {274, SHORT, 1, 3}});
    f.bytes(500, Fixture::jpeg(1920, 1440));
    return f.bytes();
}

// A RAF: its header JPEG of `width` x 8 pixels carries an EXIF block whose IFD1 names a
// 160 x 120 thumbnail, with offsets from that block's TIFF header.
QByteArray raf(int width) {
    Fixture tiff(400, false);
    tiff.tiffHeader(0, 8);
    tiff.ifd(8, {{274, SHORT, 1, 8}}, 30);
    tiff.ifd(30, {{513, LONG, 1, 100}, {514, LONG, 1, uint32_t(Fixture::jpeg(160, 120).size())}});
    tiff.bytes(100, Fixture::jpeg(160, 120));
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff.bytes();
    const QByteArray frame = Fixture::jpeg(width, 8);
    const QByteArray jpeg = frame.left(2) + QByteArray("\xFF\xE1", 2) + char((app1.size() + 2) >> 8) +
                            char((app1.size() + 2) & 0xFF) + app1 + frame.mid(2);
    Fixture f(200 + int(jpeg.size()) + 100, false);
    f.bytes(0, "FUJIFILMCCD-RAW ");
    f.u32(84, 200);
    f.u32(88, uint32_t(jpeg.size()));
    f.bytes(200, jpeg);
    return f.bytes();
}

// A CRW (CIFF, "II" then "HEAPCCDR"): its root heap holds a 160 x 120 thumbnail, a
// 1536 x 1024 JpgFromRaw and a sub-heap whose ImageInfo says the camera was turned 90°.
// `selfNesting` makes the sub-heap record name the whole root heap instead.
QByteArray crw(bool selfNesting = false) {
    constexpr int heap = 26, table = 300;
    Fixture f(heap + table + 2 + 30 + 4);
    f.bytes(0, "II");
    f.u32(2, heap);
    f.bytes(6, "HEAPCCDR");
    const QByteArray thumb = Fixture::jpeg(160, 120), full = Fixture::jpeg(1536, 1024);
    f.bytes(heap, thumb);
    f.bytes(heap + 100, full);
    f.u32(heap + 200 + 12, 90);               // ImageInfo's rotation
    f.u16(heap + 240, 1);                     // the sub-heap's table: one record
    f.u16(heap + 242, 0x1810), f.u32(heap + 244, 28), f.u32(heap + 248, 0);
    f.u32(heap + 252, 40);                    // where that table lies in the sub-heap
    const uint32_t records[3][3] = {{0x2008, uint32_t(thumb.size()), 0},
                                    {0x2007, uint32_t(full.size()), 100},
                                    {0x300A, selfNesting ? uint32_t(table + 36) : 56u, selfNesting ? 0u : 200u}};
    f.u16(heap + table, 3);
    for (int i = 0; i < 3; ++i) {
        const int p = heap + table + 2 + 10 * i;
        f.u16(p, uint16_t(records[i][0])), f.u32(p + 2, records[i][1]), f.u32(p + 6, records[i][2]);
    }
    f.u32(heap + table + 32, table);
    return f.bytes();
}

std::optional<EmbeddedPreviews::Found> largest(const QByteArray& bytes) {
    return EmbeddedPreviews::largest(MemorySource(bytes));
}

}  // namespace

TEST(EmbeddedPreviews, EachContainerGivesItsLargestPreviewAndOrientation) {
    struct Case { const char* name; QByteArray bytes; int64_t begin; QSize size; int orientation; };
    const int rafThumb = 200 + 2 + 4 + 6 + 100;  // header JPEG, APP1 marker and length, "Exif\0\0", offset
    const Case cases[] = {
        {"ORF maker-note preview over IFD0 thumbnail", orf(), 3000, {640, 480}, 6},
        {"RW2 JpgFromRaw", rw2(), 500, {1920, 1440}, 3},
        {"RAF EXIF thumbnail over a smaller header JPEG", raf(8), rafThumb, {160, 120}, 8},
        {"RAF header JPEG over a smaller thumbnail", raf(4000), 200, {4000, 8}, 8},
        {"CRW JpgFromRaw over its thumbnail, turned by its ImageInfo", crw(), 126, {1536, 1024}, 6},
        {"CRW whose sub-heap nests the root heap", crw(true), 126, {1536, 1024}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = largest(c.bytes);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->begin, c.begin);
        EXPECT_EQ(found->size, c.size);
        EXPECT_EQ(found->orientation, c.orientation);
        EXPECT_EQ(uchar(c.bytes[qsizetype(found->begin)]), 0xFF);
        EXPECT_LE(found->end, c.bytes.size());
    }
}

// Offsets and lengths a damaged or hostile file may hold: each is refused without reading
// out of bounds.
TEST(EmbeddedPreviews, HostileOffsetsGiveNothing) {
    QByteArray rafPastEnd = raf(8);
    auto be = [](QByteArray& b, int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * (3 - i)));
    };
    be(rafPastEnd, 88, 0xFFFFFFFF);
    QByteArray rafWrapping = raf(8);
    be(rafWrapping, 84, 0xFFFFFFF0);
    QByteArray rw2PastEnd = rw2();
    rw2PastEnd.truncate(520);
    Fixture orfPastEnd(0);
    orfPastEnd.bytes() = orf();
    orfPastEnd.ifd(8, {{34665, LONG, 1, 100}});  // no thumbnail in IFD0
    orfPastEnd.ifd(300, {{0x0101, LONG, 1, 0xFFFFFFF0}, {0x0102, LONG, 1, 60}});
    QByteArray crwTablePastEnd = crw();
    crwTablePastEnd.replace(crwTablePastEnd.size() - 4, 4, QByteArray("\xF0\xFF\xFF\xFF", 4));
    const std::pair<const char*, QByteArray> cases[] = {
        {"RAF JPEG length past the end", rafPastEnd},
        {"RAF JPEG offset near 2^32", rafWrapping},
        {"RW2 JpgFromRaw cut short", rw2PastEnd},
        {"ORF maker-note preview past the end", orfPastEnd.bytes()},
        {"CRW record table past the heap", crwTablePastEnd},
        {"too short for a header", QByteArray("IIU\0", 4)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(largest(bytes));
    }
}
