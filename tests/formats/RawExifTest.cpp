// The CR2/CR3 metadata reader and the EXIF date parser, on small hand-made files.
#include "TestFolder.h"
#include "TiffFixture.h"
#include "formats/ExifDate.h"
#include "formats/RawExif.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// EXIF dates here carry no time zone and are taken as local time, so the expected value is built
// in the system's zone and the tests hold wherever they run.
double local(int y, int mo, int d, int h, int mi, int s) {
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::systemTimeZone()).toSecsSinceEpoch());
}

// The name matters as much as the bytes, since its extension decides whether the file is read at
// all.
std::optional<RawExif::Info> readAs(const QByteArray& bytes, const char* name = "t.cr2") {
    const MemorySource source(bytes);
    return RawExif::read(source, name);
}

// TIFF field type codes, followed by the tag through which IFD0 names the Exif directory.
constexpr uint16_t ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, SRATIONAL = 10;
constexpr uint16_t exifPointer = 34665;

// IFD0 at 16, the Exif directory at 512, texts and rationals from 1024.
Fixture withDates(bool dateTime, bool original) {
    Fixture f;
    f.tiffHeader(0, 16);
    f.bytes(1024, "2023:12:31 23:59:59");
    f.bytes(1100, "2024:01:01 00:00:00");
    // A date takes 20 bytes, 19 characters and a closing NUL. Without dateTime the entry stays in
    // the directory with a count of 0, so it is present but empty.
    f.ifd(16, {{306, ASCII, dateTime ? 20u : 0u, 1024}, {exifPointer, LONG, 1, 512}});
    // Three bytes fit in the entry's four-byte value field, so they are stored inline with no
    // offset. This entry is in both variants of the Exif directory.
    const TiffEntry subsec{37521, ASCII, 3, 0, QByteArray("25", 3)};
    if (original) f.ifd(512, {{36867, ASCII, 20, 1100}, subsec});
    else f.ifd(512, {subsec});
    return f;
}

}  // namespace

TEST(RawExif, OriginalDateWinsWithSubSecondsAndDateTimeIsTheFallback) {
    // An empty DateTimeOriginal clears the date read from DateTime.
    Fixture cleared = withDates(true, true);
    // Offset 518 is the count of the first Exif entry: 512 for the directory, 2 for its entry
    // count, 4 for the entry's tag and type. DateTimeOriginal thus becomes empty while DateTime
    // still holds a valid date.
    cleared.u32(512 + 2 + 4, 0);
    auto none = readAs(cleared.bytes());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->captured);

    auto both = readAs(withDates(true, true).bytes());
    ASSERT_TRUE(both && both->captured);
    EXPECT_DOUBLE_EQ(*both->captured, local(2024, 1, 1, 0, 0, 0) + 0.25);

    auto onlyDateTime = readAs(withDates(true, false).bytes());
    ASSERT_TRUE(onlyDateTime && onlyDateTime->captured);
    // The sub-seconds are added to the fallback date as well, though they stand in the Exif
    // directory and the date in IFD0.
    EXPECT_DOUBLE_EQ(*onlyDateTime->captured, local(2023, 12, 31, 23, 59, 59) + 0.25);

    // Sub-seconds alone make no date, but the file still gives a record.
    auto neither = readAs(withDates(false, false).bytes());
    ASSERT_TRUE(neither);
    EXPECT_FALSE(neither->captured);
}

TEST(RawExif, ValuesOfEitherByteOrder) {
    // The fixture writes its numbers in the chosen order, so the same expectations must hold for
    // both.
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        Fixture f(4096, little);
        f.tiffHeader(0, 16);
        f.bytes(1024, QByteArray("Canon\0\0\0", 8));
        f.bytes(1040, "   ");
        f.u32(1100, 1), f.u32(1104, 200);            // 1/200 s
        f.u32(1108, 8), f.u32(1112, 0);              // zero denominator
        // Stored as 0xFFFFFFFE; read as unsigned, the bias would come out near 1.4 billion instead
        // of -2/3.
        f.u32(1116, uint32_t(-2)), f.u32(1120, 3);   // -2/3 EV
        f.u32(1124, 50), f.u32(1128, 1);             // 50 mm
        // Width is a LONG and height a SHORT because a file may use either type. Orientation 9
        // lies outside 1 to 8 and must come back as 8.
        f.ifd(16, {{271, ASCII, 8, 1024},
                   {272, ASCII, 3, 0, QByteArray("   ", 3)},
                   {274, SHORT, 1, 9},
                   {256, LONG, 1, 6000},
                   {257, SHORT, 1, 4000},
                   {exifPointer, LONG, 1, 512}});
        f.ifd(512, {{34855, LONG, 1, 12800},
                    {33434, RATIONAL, 1, 1100},
                    {33437, RATIONAL, 1, 1108},
                    {37380, SRATIONAL, 1, 1116},
                    {37386, RATIONAL, 1, 1124},
                    {42036, ASCII, 4, 0, QByteArray("RF\0", 3)}});
        const auto info = readAs(f.bytes());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->make, QString("Canon"));
        EXPECT_FALSE(info->model);  // spaces only
        EXPECT_EQ(info->orientation, 8);
        EXPECT_EQ(info->width, 6000);
        EXPECT_EQ(info->height, 4000);
        EXPECT_EQ(info->iso, 12800);
        EXPECT_DOUBLE_EQ(info->exposure.value_or(0), 0.005);
        // A zero denominator leaves the value absent rather than infinite or zero.
        EXPECT_FALSE(info->fNumber);
        EXPECT_NEAR(info->bias.value_or(0), -2.0 / 3.0, 1e-9);
        EXPECT_DOUBLE_EQ(info->focal.value_or(0), 50);
        EXPECT_EQ(info->lens, QString("RF"));
    }
}

TEST(RawExif, OrientationIsClampedAndIsoReadsAsStored) {
    struct Case { TiffEntry entry; int orientation; std::optional<int64_t> iso; };
    // Orientation is held to 1 to 8 from both ends: 0 gives 1 and 9 gives 8. An ISO of 0 is kept
    // as a value, distinct from the nullopt of a missing tag.
    const Case cases[] = {
        {{274, SHORT, 1, 0}, 1, std::nullopt},
        {{274, SHORT, 1, 6}, 6, std::nullopt},
        {{274, LONG, 1, 9}, 8, std::nullopt},
        {{34855, SHORT, 1, 100}, 1, 100},
        {{34855, LONG, 1, 12800}, 1, 12800},
        {{34855, SHORT, 1, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        // Tag and value are packed in one number to name the failing case: orientation 6 shows as
        // 274006.
        SCOPED_TRACE(c.entry.tag * 1000 + c.entry.value);
        Fixture f;
        f.tiffHeader(0, 16);
        // The ISO entry stands directly in IFD0 here, so the reader must accept it outside the
        // Exif directory too.
        f.ifd(16, {c.entry});
        const auto info = readAs(f.bytes());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->orientation, c.orientation);
        EXPECT_EQ(info->iso, c.iso);
    }
}

TEST(RawExif, DirectoryLoopsAndChainsEndWithinSixDirectories) {
    // IFD0 whose Exif pointer names IFD0 itself: read once.
    Fixture loop;
    loop.tiffHeader(0, 16);
    loop.ifd(16, {{274, SHORT, 1, 3}, {exifPointer, LONG, 1, 16}});
    // The point is that the call returns at all; following the pointer without remembering visited
    // directories would go round until some other limit stopped it.
    ASSERT_TRUE(readAs(loop.bytes()));

    // A chain of eight directories, each naming its lens "L<n>": the sixth is the last read.
    Fixture chain;
    chain.tiffHeader(0, 16);
    // Directories lie 64 bytes apart, room enough for the 30 bytes that two entries take. A later
    // lens replaces an earlier one, so the final text tells how far the walk went: L6 comes from
    // offset 336, and those at 400 and 464 stay unread.
    for (int i = 0; i < 8; ++i)
        chain.ifd(16 + 64 * i, {{42036, ASCII, 3, 0, QByteArray("L") + char('1' + i)},
                                {exifPointer, LONG, 1, uint32_t(16 + 64 * (i + 1))}});
    const auto info = readAs(chain.bytes());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lens, QString("L6"));
}

TEST(RawExif, EntryCountsAboveTheLimitOrPastTheEnd) {
    // 1000 entries: the directory is skipped whole.
    Fixture tooMany;
    tooMany.tiffHeader(0, 16);
    // The last argument overrides the stored entry count. One real entry with orientation 6 is
    // there, but the result keeps the default 1, so nothing was taken from the directory.
    tooMany.ifd(16, {{274, SHORT, 1, 6}}, 0, 1000);
    auto skipped = readAs(tooMany.bytes());
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->orientation, 1);

    // 999 entries in a 70-byte file: the four whole entries are read, the fifth is cut off.
    Fixture shortFile(70);
    shortFile.tiffHeader(0, 16);
    // The space is tight: the header fills bytes 0 to 7, this text 8 to 13, and the directory
    // starts at 16. Four entries from 18 end at 66, and a fifth would need bytes up to 78 of a
    // 70-byte file.
    shortFile.bytes(8, QByteArray("Canon", 6));
    shortFile.u16(16, 999);
    const TiffEntry entries[] = {{271, ASCII, 6, 8}, {272, ASCII, 3, 0, "R5"}, {274, SHORT, 1, 6}, {34855, SHORT, 1, 200}};
    for (int i = 0; i < 4; ++i) {
        const int p = 18 + 12 * i;
        shortFile.u16(p, entries[i].tag), shortFile.u16(p + 2, entries[i].type), shortFile.u32(p + 4, entries[i].count);
        // A SHORT may be written as 32 bits here because the fixture is little-endian, which puts
        // its two low bytes first in the value field.
        if (entries[i].inlineBytes.isEmpty()) shortFile.u32(p + 8, entries[i].value);
        else shortFile.bytes(p + 8, entries[i].inlineBytes);
    }
    const auto cut = readAs(shortFile.bytes());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->make, QString("Canon"));
    EXPECT_EQ(cut->model, QString("R5"));
    EXPECT_EQ(cut->orientation, 6);
    EXPECT_EQ(cut->iso, 200);
}

TEST(RawExif, SizeComesFromTheEmbeddedJpegWhenTheTagsGiveNone) {
    const QByteArray jpeg = Fixture::jpeg(640, 427);
    Fixture f;
    f.tiffHeader(0, 16);
    f.bytes(2048, jpeg);
    // Strip offset and length are the only clue to the size: IFD0 has no width or height, so the
    // numbers must come from the JPEG's frame header.
    f.ifd(16, {{273, LONG, 1, 2048}, {279, LONG, 1, uint32_t(jpeg.size())}});
    auto fromJpeg = readAs(f.bytes());
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(fromJpeg->width, 640);
    EXPECT_EQ(fromJpeg->height, 427);

    // The Exif pixel dimensions (the photo) win over IFD0's (a reduced preview in older CR2s).
    f.ifd(16, {{256, SHORT, 1, 1536}, {257, SHORT, 1, 1024}, {exifPointer, LONG, 1, 512}});
    // Again one SHORT and one LONG. The new IFD0 replaced the strip entries, so nothing points to
    // the JPEG at 2048 any more.
    f.ifd(512, {{40962, SHORT, 1, 3456}, {40963, LONG, 1, 2304}});
    auto fromExif = readAs(f.bytes());
    ASSERT_TRUE(fromExif);
    EXPECT_EQ(fromExif->width, 3456);
    EXPECT_EQ(fromExif->height, 2304);
}

TEST(RawExif, FilesThatGiveNoRecord) {
    Fixture cr2;
    cr2.tiffHeader(0, 16);
    cr2.ifd(16, {{274, SHORT, 1, 6}});
    // The extension is matched without regard to case.
    EXPECT_TRUE(readAs(cr2.bytes(), "a.CR2"));
    EXPECT_FALSE(readAs(cr2.bytes(), "a.nef"));
    EXPECT_FALSE(readAs(cr2.bytes(), "a.cr3"));  // the extension decides, never the contents
    // The directory ends at byte 34, so it is whole in both cuts. The refusal is about length
    // alone: 64 bytes are too few and 65 are enough.
    EXPECT_FALSE(readAs(cr2.bytes().left(64)));
    EXPECT_TRUE(readAs(cr2.bytes().left(65)));
    QByteArray badOrder = cr2.bytes();
    // Byte 2 is the low byte of the TIFF magic number 42 in this little-endian file, so the byte
    // order mark stays valid and the number alone is wrong.
    badOrder[2] = 43;
    EXPECT_FALSE(readAs(badOrder));
    EXPECT_FALSE(RawExif::read(QStringLiteral("/nonexistent/a.cr2")));
    TestFolder folder;
    // The name has an accepted extension, but a folder has no bytes to read.
    EXPECT_FALSE(RawExif::read(folder.mkdir("folder.cr2")));
}

TEST(ExifDate, ParsesTheExifFormatWithSubSeconds) {
    const double base = local(2024, 5, 1, 14, 3, 22);
    struct Case { const char* text; std::optional<QString> subsec; std::optional<double> expected; };
    // Sub-seconds are the digits after a decimal point, so "05" is 0.05 and "5" is 0.5. Blanks
    // around them are dropped, and text that isn't digits leaves the whole second standing. A bad
    // date gives no value: there is no 29 February 2023, and hour 24 isn't rolled over to the next
    // day.
    const Case cases[] = {
        {"2024:05:01 14:03:22", std::nullopt, base},
        {"2024:05:01 14:03:22", QString(" 5 "), base + 0.5},
        {"2024:05:01 14:03:22", QString("05"), base + 0.05},
        {"2024:05:01 14:03:22", QString("123"), base + 0.123},
        {"2024:05:01 14:03:22", QString("\t"), base},
        {"2024:05:01 14:03:22", QString("ab"), base},
        {"2024:05:01 14:03:22+02:00", std::nullopt, base},  // text after 19 characters is ignored
        {"2024-05-01 14:03:22", std::nullopt, std::nullopt},
        {"2024:05:01 14:03", std::nullopt, std::nullopt},
        {"0000:00:00 00:00:00", std::nullopt, std::nullopt},
        {"2023:02:29 10:00:00", std::nullopt, std::nullopt},
        {"2024:05:01 24:00:00", std::nullopt, std::nullopt},
        {"    :  :     :  :  ", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = ExifDate::parseDate(QString::fromLatin1(c.text), c.subsec);
        // Stops the test on a mismatch, so once a value was parsed the expected one can be
        // dereferenced too.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9);
        }
    }
}

TEST(RawExif, JpegSizeSkipsSegmentsUpToTheFrame) {
    // The 20,000 bytes must be skipped by the segment's own length to reach the frame behind them.
    EXPECT_EQ(RawExif::jpegSize(Fixture::jpeg(1620, 1080, 20000)), QSize(1620, 1080));  // APP1 of 20,000 bytes
    EXPECT_EQ(RawExif::jpegSize(Fixture::jpeg(300, 200, 0, 0xC2)), QSize(300, 200));    // progressive
    // C8 lies among the frame markers' codes but is reserved, so a plain range test from C0 to CF
    // would wrongly accept it.
    EXPECT_FALSE(RawExif::jpegSize(Fixture::jpeg(300, 200, 0, 0xC8)));                  // C8 is no frame
    // The segment claims 65,535 bytes in a six-byte array, so following its length leads past the
    // end.
    EXPECT_FALSE(RawExif::jpegSize(QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF", 6)));
    EXPECT_FALSE(RawExif::jpegSize(QByteArray()));
}

// The size probe reads a JPEG's headers only: it gives up after 64 KiB of bytes between
// segments that are no marker, or after 1,024 segments, however long the range.
TEST(RawExif, JpegSizeGivesUpOnARangeWithoutAFrame) {
    const QByteArray jpeg = Fixture::jpeg(300, 200);
    // Puts the filler between the two-byte start marker and the rest, leaving a valid frame behind
    // it. Failing to find that frame is then due to the filler alone.
    const auto afterSoi = [&](const QByteArray& filler) { return jpeg.left(2) + filler + jpeg.mid(2); };
    QByteArray segments;
    // The length 2 counts its own two bytes, so each segment is empty and takes four bytes in all.
    for (int i = 0; i < 1000; ++i) segments += QByteArray("\xFF\xE0\x00\x02", 4);
    struct Case { const char* name; QByteArray bytes; bool found; };
    // The stray-byte limit covers the whole search: each run of 40,000 is below 65,536, but
    // together they make 80,000, and the valid segment between them must not reset the count. For
    // the segment limit, 400 more bytes are another 100 segments.
    const Case cases[] = {
        {"60,000 stray bytes", afterSoi(QByteArray(60000, '\0')), true},
        {"70,000 stray bytes", afterSoi(QByteArray(70000, '\0')), false},
        {"two runs of 40,000 stray bytes",
         afterSoi(QByteArray(40000, '\0') + segments.left(4) + QByteArray(40000, '\0')), false},
        {"1,000 empty segments", afterSoi(segments), true},
        {"1,100 empty segments", afterSoi(segments + segments.left(400)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RawExif::jpegSize(c.bytes).has_value(), c.found);
    }
}

TEST(RawExif, DngSizeIsTheFullSizeImagesDefaultCrop) {
    constexpr uint16_t subIFDs = 330, newSubfileType = 254, dngVersion = 50706, defaultCrop = 50720;
    const TiffEntry version{dngVersion, 1, 4, 0, QByteArray("\x01\x04\x00\x00", 4)};
    // IFD0 is a 256 x 171 thumbnail; SubIFDs at 512 (a preview) and 768 (the full-size image).
    // The Exif directory at 1536 holds the capture time; rationals and texts from 2048.
    const auto dng = [&](std::initializer_list<TiffEntry> fullSize, bool withVersion = true) {
        Fixture f;
        f.tiffHeader(0, 16);
        // Two offsets take eight bytes, too many for the value field, so the SubIFD entry points
        // to this array at 2048.
        f.u32(2048, 512), f.u32(2052, 768);
        f.u32(2064, 6000), f.u32(2068, 1), f.u32(2072, 4000), f.u32(2076, 1);
        f.bytes(2100, "2019:06:06 07:29:51");
        f.bytes(2200, "Canon EOS 6D");
        std::initializer_list<TiffEntry> withIt = {{newSubfileType, LONG, 1, 1}, {256, LONG, 1, 256}, {257, LONG, 1, 171},
                                                   {272, ASCII, 13, 2200}, {274, SHORT, 1, 6},
                                                   {subIFDs, LONG, 2, 2048}, {exifPointer, LONG, 1, 1536}, version};
        // A braced list can't be an operand of the conditional operator, hence two named lists.
        // They differ only in the version entry.
        std::initializer_list<TiffEntry> without = {{newSubfileType, LONG, 1, 1}, {256, LONG, 1, 256}, {257, LONG, 1, 171},
                                                    {subIFDs, LONG, 2, 2048}, {exifPointer, LONG, 1, 1536}};
        f.ifd(16, withVersion ? withIt : without);
        // This preview carries its own size and orientation 3, so a reader that takes values from
        // the wrong directory shows up in the checks below.
        f.ifd(512, {{newSubfileType, LONG, 1, 1}, {256, LONG, 1, 1024}, {257, LONG, 1, 683}, {274, SHORT, 1, 3}});
        f.ifd(768, fullSize);
        f.ifd(1536, {{36867, ASCII, 20, 2100}, {37521, ASCII, 3, 0, QByteArray("50", 3)}});
        return f.bytes();
    };
    struct Case { const char* what; QByteArray bytes; std::optional<QSize> size; };
    // The crop wins over the stored size: 6080 x 4044 becomes 6000 x 4000. In the inline form, the
    // little-endian shorts are 0x1770 for 6000 and 0x0FA0 for 4000. Without a crop, the stored
    // width and height stand.
    const Case cases[] = {
        {"crop as rationals", dng({{newSubfileType, LONG, 1, 0}, {256, LONG, 1, 6080}, {257, LONG, 1, 4044},
                                   {defaultCrop, RATIONAL, 2, 2064}}), QSize(6000, 4000)},
        {"crop as shorts", dng({{newSubfileType, LONG, 1, 0}, {256, LONG, 1, 6080}, {257, LONG, 1, 4044},
                                {defaultCrop, SHORT, 2, 0, QByteArray("\x70\x17\xA0\x0F", 4)}}), QSize(6000, 4000)},
        {"no crop", dng({{newSubfileType, LONG, 1, 0}, {256, SHORT, 1, 6080}, {257, SHORT, 1, 4044}}), QSize(6080, 4044)},
        // No directory says it holds the full-size image, or the file names no DNG version:
        // no record, so the file goes the ordinary way.
        {"no full-size image", dng({{256, LONG, 1, 6080}, {257, LONG, 1, 4044}}), std::nullopt},
        {"no DNG version", dng({{newSubfileType, LONG, 1, 0}, {256, LONG, 1, 6080}, {257, LONG, 1, 4044}}, false),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto info = readAs(c.bytes, "IMG_1.DNG");
        ASSERT_EQ(info.has_value(), c.size.has_value());
        if (!info) continue;
        EXPECT_EQ(QSize(int(info->width), int(info->height)), *c.size);
        EXPECT_EQ(info->orientation, 6);  // IFD0's, not the preview's
        EXPECT_EQ(info->model, QString("Canon EOS 6D"));
        // "50" means half a second, which a double holds exactly, so plain equality is enough.
        EXPECT_EQ(info->captured, local(2019, 6, 6, 7, 29, 51) + 0.5);
    }
}
