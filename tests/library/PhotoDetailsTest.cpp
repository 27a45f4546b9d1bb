/*
 * Checks the name and value rows that MetadataLoader::details builds for a photo or video. Most
 * tests write a tiny JPEG into a TestFolder with jpegWithExif, wrap its path in a PhotoItem and
 * pass that to details, while the last test reads real sample files. The rows mix two sources:
 * camera values come from the file, while dates, size, dimensions and folder come from the
 * PhotoItem. That is why tests can give the item sizes and times that the small file does not
 * have. The helper names checks which rows exist and in what order, and row checks a single value.
 */
#include "library/MetadataLoader.h"
#include "TestFolder.h"
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// Comparing this whole list also catches extra, repeated or misplaced rows, which a lookup by name
// would miss.
QStringList names(const Rows& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.first;
    return out;
}

// A missing row reads as "(none)", so a table of expected values can state absence like any other
// value. With repeated names the first one wins.
QString row(const Rows& rows, const QString& name) {
    for (const auto& r : rows)
        if (r.first == name) return r.second;
    return "(none)";
}

// A small JPEG with the given EXIF values written by Exiv2.
QString jpegWithExif(const TestFolder& dir, const QString& name,
                     const std::vector<std::pair<const char*, const char*>>& values) {
    const QString path = dir.file(name);
    // The 16 × 8 pixels never show up in an expected row, because Dimensions follows the
    // PhotoItem.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.save(path, "JPEG");
    // Without values Exiv2 is not involved at all, so the file stays just as Qt saved it.
    if (values.empty()) return path;
    auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    Exiv2::ExifData exif;
    // Exiv2 parses the text into the type that belongs to the key, so "49/2" is stored as a
    // rational number and not as a string.
    for (const auto& [key, value] : values) exif[key] = std::string(value);
    file->setExifData(exif);
    // setExifData changes only the image object in memory; the file on disk gets the values here.
    file->writeMetadata();
    return path;
}

}  // namespace

TEST(PhotoDetails, CameraRowsAndTheirFormats) {
    TestFolder dir;
    const QString path = jpegWithExif(dir, "a.jpg", {
        {"Exif.Image.Make", "Canon"},
        {"Exif.Image.Model", "Canon EOS R6"},
        {"Exif.Photo.LensModel", "RF50mm F1.8 STM"},
        {"Exif.Photo.FocalLength", "49/2"},
        {"Exif.Photo.ISOSpeedRatings", "400"},
        {"Exif.Photo.FNumber", "4/1"},
        {"Exif.Photo.ExposureTime", "1/250"},
        {"Exif.Photo.ExposureBiasValue", "-1/3"},
    });
    // 24600000 bytes must show as "24.6 MB", so a megabyte is 1000000 bytes here. The half second
    // in the modified time is dropped in the rows.
    PhotoItem photo(path, MediaKind::jpeg, 24600000, 1700000000.5);
    photo.pixelWidth = 6000;
    photo.pixelHeight = 4000;
    // Orientation 6 is a quarter turn, so the stored 6000 × 4000 is shown as 4000 × 6000.
    photo.orientation = 6;
    const Rows rows = MetadataLoader::details(photo);
    // The full list fixes the order of the rows and shows that the maker gets no row of its own.
    EXPECT_EQ(names(rows), (QStringList{"Date", "Time", "Camera", "Lens", "Focal length", "ISO",
                                        "Aperture", "Shutter", "Exp. comp.", "Dimensions",
                                        "File size", "Modified", "Folder"}));
    EXPECT_EQ(row(rows, "Camera"), "Canon EOS R6");  // the model only, never the maker
    EXPECT_EQ(row(rows, "Lens"), "RF50mm F1.8 STM");
    EXPECT_EQ(row(rows, "Focal length"), "25 mm");  // 24.5 rounds away from zero
    EXPECT_EQ(row(rows, "ISO"), "400");
    EXPECT_EQ(row(rows, "Aperture"), "f/4.0");
    EXPECT_EQ(row(rows, "Shutter"), "1/250");
    // -1/3 is -0.333, shown with one decimal and its sign.
    EXPECT_EQ(row(rows, "Exp. comp."), "-0.3");
    EXPECT_EQ(row(rows, "Dimensions"), QString::fromUtf8("4000 × 6000"));
    EXPECT_EQ(row(rows, "File size"), "24.6 MB");
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000);
    // captured is not set on this item, so the Date row falls back to the modified time.
    EXPECT_EQ(row(rows, "Date"), modified.toString("dd/MM/yy"));  // no capture time yet
    EXPECT_EQ(row(rows, "Modified"), modified.toString("dd/MM/yy HH:mm:ss"));
    EXPECT_EQ(row(rows, "Folder"), QFileInfo(dir.path()).fileName());
}

TEST(PhotoDetails, ShutterAndCompensationTable) {
    // From one second up the shutter shows seconds with one decimal. Below that it shows 1 over
    // the rounded reciprocal: 3/10 gives 1 / 0.3 = 3.33, so "1/3", and 4/5 gives 1.25, so "1/1".
    // Compensation carries a sign even at zero, and 2/3 rounds to "+0.7".
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        // exposure, bias, shutter row, exp. comp. row
        {"1/1", "0/1", "1.0s", "+0.0"},
        {"3/10", "1/3", "1/3", "+0.3"},
        {"4/5", "-1/1", "1/1", "-1.0"},
        {"2/1", "2/3", "2.0s", "+0.7"},
        {"30/1", "0/1", "30.0s", "+0.0"},
        {"0/1", "0/1", "(none)", "+0.0"},  // an exposure of 0 has no row
    };
    for (const auto& [exposure, bias, shutter, comp] : cases) {
        SCOPED_TRACE(exposure);
        // A fresh folder for each case keeps the values of an earlier a.jpg out of this one.
        TestFolder dir;
        const QString path = jpegWithExif(dir, "a.jpg", {{"Exif.Photo.ExposureTime", exposure},
                                                         {"Exif.Photo.ExposureBiasValue", bias}});
        const Rows rows = MetadataLoader::details(PhotoItem(path, MediaKind::jpeg, 10, 1e9));
        EXPECT_EQ(row(rows, "Shutter"), shutter);
        EXPECT_EQ(row(rows, "Exp. comp."), comp);
    }
}

TEST(PhotoDetails, FileWithoutExifOrMetadataYet) {
    TestFolder dir;
    const QString path = jpegWithExif(dir, "plain.jpg", {});
    PhotoItem photo(path, MediaKind::jpeg, 999, 1e9);
    // The capture time differs from the modified time of 1e9, so the Date check below shows which
    // of the two is used.
    photo.captured = 1.2e9;
    const Rows rows = MetadataLoader::details(photo);
    // No camera rows, and no Dimensions while the pixel size is unknown.
    EXPECT_EQ(names(rows), (QStringList{"Date", "Time", "File size", "Modified", "Folder"}));
    EXPECT_EQ(row(rows, "Date"), QDateTime::fromSecsSinceEpoch(1200000000).toString("dd/MM/yy"));
    EXPECT_EQ(row(rows, "File size"), "999 bytes");

    // A file that cannot be read at all gives the rows of the photo itself.
    PhotoItem gone(dir.file("gone.cr3"), MediaKind::raw, 0, 1e9);
    // gone.cr3 is never created. The failed read must not throw or empty the list, and a size of 0
    // still has its File size row.
    EXPECT_EQ(names(MetadataLoader::details(gone)),
              (QStringList{"Date", "Time", "File size", "Modified", "Folder"}));
}

TEST(PhotoDetails, SamplesOfCamerasAndVideos) {
    const Rows phone = MetadataLoader::details(
        PhotoItem(sample("jpeg/o3_Apple_iPhone5.jpg"), MediaKind::jpeg, 1, 1e9));
    EXPECT_EQ(row(phone, "Camera"), "iPhone 5");
    EXPECT_EQ(row(phone, "Focal length"), "4 mm");
    EXPECT_EQ(row(phone, "ISO"), "50");
    EXPECT_EQ(row(phone, "Aperture"), "f/2.4");
    EXPECT_EQ(row(phone, "Shutter"), "1/1695");

    // A CR3 through the RAW reader.
    const Rows raw = MetadataLoader::details(
        PhotoItem(sample("raw/cr3/Canon_EOS_R6_pruned.CR3"), MediaKind::raw, 1, 1e9));
    // Dimensions is absent although the RAW file can be read, since this PhotoItem was given no
    // pixel size.
    EXPECT_EQ(names(raw), (QStringList{"Date", "Time", "Camera", "Lens", "Focal length", "ISO",
                                       "Aperture", "Shutter", "Exp. comp.", "File size",
                                       "Modified", "Folder"}));
    EXPECT_EQ(row(raw, "Camera"), "Canon EOS R6");
    EXPECT_EQ(row(raw, "Lens"), "RF70-200mm F2.8 L IS USM");
    EXPECT_EQ(row(raw, "Focal length"), "200 mm");
    EXPECT_EQ(row(raw, "ISO"), "100");
    EXPECT_EQ(row(raw, "Aperture"), "f/25.0");
    EXPECT_EQ(row(raw, "Shutter"), "1/4");
    EXPECT_EQ(row(raw, "Exp. comp."), "+0.0");

    const Rows clip = MetadataLoader::details(
        PhotoItem(sample("video/Apple_iPhone6_portrait_rot90.mov"), MediaKind::video, 1, 1e9));
    EXPECT_EQ(row(clip, "Duration"), "0:04");
    EXPECT_EQ(row(clip, "Camera"), "(none)");  // videos have no camera rows
    const Rows brief = MetadataLoader::details(
        PhotoItem(sample("video/Android_6.0.1_1080p.mp4"), MediaKind::video, 1, 1e9));
    // A clip shorter than a second still has a Duration row with "0:00"; the unreadable one below
    // has no such row.
    EXPECT_EQ(row(brief, "Duration"), "0:00");
    const Rows broken = MetadataLoader::details(
        PhotoItem(sample("broken/zero_bytes.mov"), MediaKind::video, 0, 1e9));
    EXPECT_EQ(row(broken, "Duration"), "(none)");
}
