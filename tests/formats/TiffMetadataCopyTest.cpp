// The bounded copy of a TIFF-based file's metadata: Exiv2 reads from it what it reads from the
// whole file.
#include "CountingSource.h"
#include "SparseFile.h"
#include "TestFolder.h"
#include "TiffFixture.h"
#include "formats/Bytes.h"
#include "formats/ImageMetadata.h"
#include "formats/TiffMetadataCopy.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t ASCII = 2, LONG = 4, UNDEFINED = 7;

// The keys the program reads, and neighbours of theirs in every directory the copy moves.
const char* const exifKeys[] = {
    "Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Orientation", "Exif.Image.DateTime",
    "Exif.Image.Software", "Exif.Image.ImageWidth", "Exif.Image.ImageLength", "Exif.Image.NewSubfileType",
    "Exif.Image.DNGVersion", "Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal",
    "Exif.Photo.ExposureTime", "Exif.Photo.FNumber", "Exif.Photo.ISOSpeedRatings", "Exif.Photo.FocalLength",
    "Exif.Photo.ExposureBiasValue", "Exif.Photo.LensModel", "Exif.Photo.PixelXDimension",
    "Exif.SubImage1.NewSubfileType", "Exif.SubImage1.ImageWidth", "Exif.SubImage1.DefaultCropSize",
    "Exif.SubImage2.NewSubfileType", "Exif.SubImage2.ImageWidth", "Exif.SubImage2.DefaultCropSize",
    "Exif.PanasonicRaw.ImageWidth", "Exif.PanasonicRaw.ImageHeight", "Exif.PanasonicRaw.SensorTopBorder",
    "Exif.PanasonicRaw.SensorLeftBorder", "Exif.Thumbnail.ImageWidth", "Exif.GPSInfo.GPSVersionID",
    "Exif.Iop.InteroperabilityIndex",
};
const char* const xmpKeys[] = {"Xmp.xmp.CreatorTool", "Xmp.xmp.Label", "Xmp.dc.subject"};

// Both images hold the same values under those keys; `present` counts the keys found.
void expectSameMetadata(const ImageMetadata::Image& ours, const ImageMetadata::Image& whole, int* present = nullptr) {
    EXPECT_EQ(ours.pixelSize(), whole.pixelSize());
    EXPECT_EQ(ours.readEveryDirectory(), whole.readEveryDirectory());
    for (const char* key : exifKeys) {
        SCOPED_TRACE(key);
        const auto a = ours.exif(key, 4), b = whole.exif(key, 4);
        ASSERT_EQ(a.has_value(), b.has_value());
        if (!a) continue;
        if (present) ++*present;
        EXPECT_EQ(a->type, b->type);
        EXPECT_EQ(a->count, b->count);
        EXPECT_EQ(a->text, b->text);
    }
    for (const char* key : xmpKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ours.xmpText(key), whole.xmpText(key));
    }
}

std::optional<QByteArray> copyOf(const QByteArray& file, int head) {
    const MemorySource source(file);
    const auto copy = TiffMetadataCopy::make(source, file.left(head));
    if (!copy) return std::nullopt;
    return copy->bytes;
}

void put32(QByteArray& bytes, qsizetype at, uint32_t v, bool little) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (8 * (little ? i : 3 - i)));
}

}  // namespace

// With nothing kept but the header, every directory and value of a camera's file is moved to
// a new place: Exiv2 still reads the same values as from the whole file.
TEST(TiffMetadataCopy, SamplesMovedWholeGiveWhatTheWholeFileGives) {
    const char* const files[] = {
        "raw/nef/Nikon_D70_stripped.nef",           "raw/dng/Canon_EOS_6D_lossy_reduced.dng",
        "raw/dng/Nikon_Z9_DX_overexposed_JXL.dng",  "raw/rw2/Panasonic_DMC-LX3_stripped.rw2",
        "other/Nikon_D1X_Photoshop.tiff",           "raw/cr2/Canon_EOS_350D_stripped.cr2",
        "broken/Sony_ZV-E10_truncated_100000.arw",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const QByteArray whole = readAll(sample(file));
        const auto copy = copyOf(whole, 16);
        ASSERT_TRUE(copy);
        EXPECT_LT(copy->size(), whole.size());
        const auto theirs = ImageMetadata::read(whole), ours = ImageMetadata::read(*copy);
        ASSERT_TRUE(theirs);
        ASSERT_TRUE(ours);
        int present = 0;
        expectSameMetadata(*ours, *theirs, &present);
        EXPECT_GE(present, 5);
    }
}

// The sample TIFF grown to 500 MB with its first directory and its Exif directory moved to
// the end, as libtiff lays out large files: the same metadata as the sample, from its first
// megabyte and those directories.
TEST(TiffMetadataCopy, RealTiffWithItsDirectoriesAtTheEndOf500MB) {
    const QString original = sample("other/Nikon_D1X_Photoshop.tiff");
    QByteArray bytes = readAll(original);
    const MemorySource source(bytes);
    const Bytes b{&source, bytes.startsWith("II")};
    const int64_t ifd0 = b.u32(4), length0 = 2 + 12 * b.u16(ifd0) + 4;
    int64_t exif = 0, exifEntry = 0;
    for (int64_t p = ifd0 + 2; p < ifd0 + length0 - 4; p += 12)
        if (b.u16(p) == 34665) exif = b.u32(p + 8), exifEntry = p - ifd0;
    ASSERT_GT(exif, 0);
    const int64_t exifLength = 2 + 12 * b.u16(exif) + 4;

    constexpr qint64 size = qint64(500) << 20, movedIfd0 = size - 65536, movedExif = size - 32768;
    QByteArray directory0 = bytes.mid(ifd0, length0);
    put32(directory0, exifEntry + 8, uint32_t(movedExif), b.little);
    put32(bytes, 4, uint32_t(movedIfd0), b.little);
    SparseFile grown;
    grown.size = size;
    grown.put(0, bytes).put(movedIfd0, directory0).put(movedExif, bytes.mid(exif, exifLength));
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("grown.tiff"));
    ASSERT_TRUE(grown.write(path));

    const auto file = FileSource::open(path);
    ASSERT_TRUE(file);
    const CountingSource counted(*file);
    const auto ours = ImageMetadata::open(counted);
    const auto theirs = ImageMetadata::open(original);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(theirs);
    expectSameMetadata(*ours, *theirs);
    EXPECT_EQ(ImageMetadata::orientation(*ours), 1);
    EXPECT_LE(counted.bytesRead(), (1 << 20) + 16 * 1024);
}

// Directories that name each other, a value too large for the copy, and offsets past the
// end: the copy ends, and names nothing where it holds nothing.
TEST(TiffMetadataCopy, LoopsLargeValuesAndOffsetsPastTheEnd) {
    constexpr uint32_t ifd0 = 64, exif = 200, text = 400, huge = uint32_t(TiffMetadataCopy::maxValueBytes + 2);
    Fixture f(huge + 1000);
    f.tiffHeader(0, ifd0);
    f.ifd(ifd0, {{272, ASCII, 6, text}, {700, UNDEFINED, huge, 800}, {34665, LONG, 1, exif}}, ifd0);  // links to itself
    f.ifd(exif, {{36867, ASCII, 20, 0xFFFFFF00}, {40965, LONG, 1, ifd0}});  // a value past the end; IFD0 again
    f.bytes(text, QByteArray("Model\0", 6));
    const auto copy = copyOf(f.bytes(), 8);
    ASSERT_TRUE(copy);
    EXPECT_LT(copy->size(), 4096);
    const auto image = ImageMetadata::read(*copy);
    ASSERT_TRUE(image);
    const auto model = image->exif("Exif.Image.Model");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->text, QStringLiteral("Model"));
    const auto xmp = image->exif("Exif.Image.XMLPacket");
    EXPECT_TRUE(!xmp || xmp->count == 0);
    const auto whole = ImageMetadata::read(f.bytes());
    ASSERT_TRUE(whole);
    const auto original = whole->exif("Exif.Photo.DateTimeOriginal");
    const auto ours = image->exif("Exif.Photo.DateTimeOriginal");
    ASSERT_EQ(ours.has_value(), original.has_value());
    if (ours) { EXPECT_EQ(ours->count, original->count); }
    EXPECT_FALSE(copyOf(QByteArray("not a TIFF at all"), 8));
}
