// Finding the embedded JPEG of CR2 and CR3 files, on small hand-made containers.
#include "TiffFixture.h"
#include "formats/RawPreview.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

constexpr uint16_t LONG = 4;

// A JPEG-looking run of `length` bytes whose third byte tells candidates apart.
QByteArray candidate(int length, char mark) {
    QByteArray j(length, mark);
    j[0] = '\xFF', j[1] = '\xD8';
    return j;
}

// A CR2 with up to three directories, each given (strip offset, strip length, pair offset, pair length).
struct Dir { uint32_t stripAt = 0, stripLen = 0, pairAt = 0, pairLen = 0; uint32_t stripCount = 1; };
QByteArray cr2(std::initializer_list<Dir> dirs, const QList<std::pair<int, QByteArray>>& blobs) {
    Fixture f(40000);
    f.tiffHeader(0, 16);
    int at = 16, i = 0;
    for (const Dir& d : dirs) {
        const uint32_t next = ++i < int(dirs.size()) ? uint32_t(at + 100) : 0;
        f.ifd(at, {{273, LONG, d.stripCount, d.stripAt}, {279, LONG, 1, d.stripLen},
                   {513, LONG, 1, d.pairAt}, {514, LONG, 1, d.pairLen}}, next);
        at += 100;
    }
    for (const auto& [offset, bytes] : blobs) f.bytes(offset, bytes);
    return f.bytes();
}

std::optional<QByteArray> cr2Jpeg(const QByteArray& file) {
    const MemorySource source(file);
    return RawPreview::cr2(source);
}

struct Cr3Options {
    bool trackJpeg = true;      // the first track's chunk points at a JPEG (else at other bytes)
    bool prvw = true;
    int prvwGap = 0;            // bytes between the uuid identifier and the PRVW box
    bool shortCo64 = false;     // a co64 box too short to use, before the stco
};

// ftyp, moov (a track whose stbl names the sample), a uuid with a PRVW box, then mdat.
QByteArray cr3(const Cr3Options& o) {
    const QByteArray full = candidate(3000, 'F');
    const QByteArray prvwJpeg = candidate(700, 'P');
    auto build = [&](uint32_t offset) {
        QByteArray stbl = box("stsz", be32(0) + be32(uint32_t(full.size())) + be32(1));
        if (o.shortCo64) stbl += box("co64", be32(0) + be32(1));
        stbl += box("stco", be32(0) + be32(1) + be32(offset));
        const QByteArray moov = box("moov", box("trak", box("mdia", box("minf", box("stbl", stbl)))));
        QByteArray file = box("ftyp", "crx \x00\x00\x00\x01" "crx isom") + moov;
        if (o.prvw)
            file += box("uuid", QByteArray(16, 'u') + QByteArray(o.prvwGap, 'g') +
                                    box("PRVW", QByteArray(16, '\0') + prvwJpeg));
        const int mdatAt = int(file.size());
        file += box("mdat", QByteArray(8, 'x') + full);
        return std::make_pair(file, uint32_t(mdatAt + 16));
    };
    const uint32_t jpegAt = build(0).second;
    return build(o.trackJpeg ? jpegAt : jpegAt - 8).first;
}

std::optional<RawPreview::Found> cr3Jpeg(const QByteArray& file) {
    const MemorySource source(file);
    return RawPreview::cr3(source);
}

}  // namespace

TEST(RawPreview, Cr2TakesTheLargestJpegOfTheFirstTwoDirectories) {
    // IFD0's strip (5000 bytes) beats IFD1's pair (2000).
    auto big = cr2Jpeg(cr2({{1000, 5000, 0, 0}, {0, 0, 7000, 2000}}, {{1000, candidate(5000, 'a')}, {7000, candidate(2000, 'b')}}));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), 5000);
    // Of equal lengths the earlier stays.
    auto equal = cr2Jpeg(cr2({{1000, 3000, 0, 0}, {0, 0, 7000, 3000}}, {{1000, candidate(3000, 'a')}, {7000, candidate(3000, 'b')}}));
    ASSERT_TRUE(equal);
    EXPECT_EQ(equal->at(2), 'a');
    // A strip given as two offsets is no candidate; the pair of the same directory still is.
    auto pair = cr2Jpeg(cr2({{1000, 5000, 7000, 2000, 2}}, {{1000, candidate(5000, 'a')}, {7000, candidate(2000, 'b')}}));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->at(2), 'b');
    // A third directory is never examined.
    auto third = cr2Jpeg(cr2({{1000, 100, 0, 0}, {}, {7000, 9000, 0, 0}}, {{1000, candidate(100, 'a')}, {7000, candidate(9000, 'c')}}));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->at(2), 'a');
    // A larger run that is not a JPEG leaves the smaller JPEG in place.
    auto notJpeg = cr2Jpeg(cr2({{1000, 100, 0, 0}, {7000, 9000, 0, 0}}, {{1000, candidate(100, 'a')}, {7000, QByteArray(9000, 'z')}}));
    ASSERT_TRUE(notJpeg);
    EXPECT_EQ(notJpeg->size(), 100);
    // Ranges past the end, and offsets whose sum overflows, are rejected.
    EXPECT_FALSE(cr2Jpeg(cr2({{39000, 5000, 0xFFFFFFF0u, 0x20}}, {{39000, candidate(100, 'a')}})));
}

TEST(RawPreview, Cr3PrefersTheFirstTracksJpegThenThePrvwBox) {
    auto full = cr3Jpeg(cr3({}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->label, "CR3 full-size JPEG");
    EXPECT_EQ(full->data.size(), 3000);

    auto prvw = cr3Jpeg(cr3({.trackJpeg = false}));
    ASSERT_TRUE(prvw);
    EXPECT_EQ(prvw->label, "CR3 PRVW preview");
    EXPECT_EQ(prvw->data.size(), 700);

    auto viaStco = cr3Jpeg(cr3({.shortCo64 = true}));
    ASSERT_TRUE(viaStco);
    EXPECT_EQ(viaStco->label, "CR3 full-size JPEG");

    EXPECT_TRUE(cr3Jpeg(cr3({.trackJpeg = false, .prvwGap = 48})));
    EXPECT_FALSE(cr3Jpeg(cr3({.trackJpeg = false, .prvwGap = 65})));  // more than 64 bytes in
    EXPECT_FALSE(cr3Jpeg(cr3({.trackJpeg = false, .prvw = false})));
}

TEST(RawPreview, DamagedContainersGiveNothing) {
    QByteArray noise(100, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char(i * 37 + 11);
    EXPECT_FALSE(cr2Jpeg(noise));
    EXPECT_FALSE(cr3Jpeg(noise));

    // A box whose 64-bit size has its top bit set ends the walk.
    const QByteArray huge = be32(1) + QByteArray("moov") + be32(0x80000000u) + be32(0) + QByteArray(64, '\0');
    EXPECT_FALSE(cr3Jpeg(huge));
    const MemorySource source(huge);
    EXPECT_TRUE(RawPreview::children(Bytes{&source, false}, 0, huge.size()).empty());

    // Box sizes 2 to 7 and boxes running past their parent stop the walk, keeping earlier boxes.
    const QByteArray walk = box("free", "abcd") + be32(5) + QByteArray("bad!") + box("skip", "");
    const MemorySource walkSource(walk);
    const auto boxes = RawPreview::children(Bytes{&walkSource, false}, 0, walk.size());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, "free");
    EXPECT_EQ(boxes[0].payload, 8);
    EXPECT_EQ(boxes[0].end, 12);
    EXPECT_EQ(RawPreview::children(Bytes{&walkSource, false}, 0, 11).size(), 0u);

    const QByteArray nonAscii = box("\xE9t\xE9s", "");
    const MemorySource nonAsciiSource(nonAscii);
    EXPECT_EQ(RawPreview::children(Bytes{&nonAsciiSource, false}, 0, nonAscii.size()).at(0).type, "????");
}
