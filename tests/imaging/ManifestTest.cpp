// Every sample file against the facts exiftool read from it (MANIFEST.json): the readers must
// agree on what they read and give nothing, without a fault, where a file is damaged.
#include "TestFolder.h"
#include "formats/ExifDate.h"
#include "formats/RawExif.h"
#include "formats/RawPreview.h"
#include "formats/MediaKind.h"
#include "imaging/Decoder.h"
#include "library/FolderScanner.h"
#include "library/MetadataLoader.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <map>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QJsonArray manifest() {
    QFile f(sample("MANIFEST.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).array();
}

// exiftool prints "1/15", "30" or 30 for exposure times and "55.0 mm" for focal lengths.
double number(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    QString s = v.toString();
    s.remove(" mm");
    const qsizetype slash = s.indexOf('/');
    if (slash > 0) return s.left(slash).toDouble() / s.mid(slash + 1).toDouble();
    return s.toDouble();
}

QString text(const QJsonValue& v) { return v.isDouble() ? QString::number(v.toInteger()) : v.toString(); }

// The capture time as exiftool's texts give it, computed independently of the reader.
std::optional<double> expectedCapture(const QJsonObject& ex) {
    if (!ex.contains("DateTimeOriginal")) return std::nullopt;
    QDateTime t = QDateTime::fromString(ex["DateTimeOriginal"].toString().left(19), "yyyy:MM:dd HH:mm:ss");
    t.setTimeZone(QTimeZone::systemTimeZone());
    double seconds = double(t.toSecsSinceEpoch());
    if (ex.contains("SubSecTimeOriginal")) seconds += ("0." + text(ex["SubSecTimeOriginal"])).toDouble();
    return seconds;
}

// The EXIF facts shared by the CR2/CR3 reader and the JPEG EXIF reader.
void expectExif(const RawExif::Info& info, const QJsonObject& ex) {
    EXPECT_EQ(info.orientation, ex.contains("OrientationValue") ? ex["OrientationValue"].toInt() : 1);
    const auto captured = expectedCapture(ex);
    ASSERT_EQ(info.captured.has_value(), captured.has_value());
    if (captured) { EXPECT_NEAR(*info.captured, *captured, 1e-6); }
    if (ex.contains("Model")) { EXPECT_EQ(info.model.value_or("-"), ex["Model"].toString()); }
    if (ex.contains("Make")) { EXPECT_EQ(info.make.value_or("-"), ex["Make"].toString()); }
    // exiftool also reads the ISO from maker notes, where some cameras keep it alone.
    if (ex.contains("ISO") && info.iso) { EXPECT_EQ(*info.iso, ex["ISO"].toInt()); }
    if (ex.contains("FNumber")) { EXPECT_NEAR(info.fNumber.value_or(-1), number(ex["FNumber"]), 0.051); }
    if (ex.contains("ExposureTime")) { EXPECT_NEAR(info.exposure.value_or(-1), number(ex["ExposureTime"]), number(ex["ExposureTime"]) * 0.02); }
    if (ex.contains("FocalLength")) { EXPECT_NEAR(info.focal.value_or(-1), number(ex["FocalLength"]), 0.051); }
    // exiftool prints an empty LensModel where the reader reports none.
    if (ex.contains("LensModel") && !ex["LensModel"].toString().isEmpty()) {
        EXPECT_EQ(info.lens.value_or("-"), ex["LensModel"].toString());
    }
}

bool isCanonRaw(const QString& file) {
    const QString lower = file.toLower();
    return lower.endsWith(".cr2") || lower.endsWith(".cr3");
}

}  // namespace

TEST(Manifest, CanonRawMetadataAndPreviewsAgreeWithExiftool) {
    int checked = 0;
    for (const QJsonValue& v : manifest()) {
        const QJsonObject entry = v.toObject();
        const QString file = entry["file"].toString();
        if (!isCanonRaw(file)) continue;
        SCOPED_TRACE(file.toStdString());
        const QJsonObject ex = entry["exiftool"].toObject();
        const auto info = RawExif::read(sample(file));
        const auto preview = RawPreview::embeddedJPEG(sample(file));
        // The readers take the full-size track or the PRVW box of a CR3 and the JPEGs of IFD0
        // and IFD1 of a CR2; the tiny THMB thumbnail of a CR3 is not one of them.
        QJsonObject largest;
        for (const QJsonValue& image : entry["embedded_images"].toArray()) {
            const QJsonObject o = image.toObject();
            if (o["valid_jpeg"].toBool() && !o["tag"].toString().startsWith("Canon:") &&
                o["bytes"].toInt() > largest["bytes"].toInt())
                largest = o;
        }

        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, ex["ImageWidth"].toInt());
        EXPECT_EQ(info->height, ex["ImageHeight"].toInt());
        expectExif(*info, ex);

        ASSERT_EQ(preview.has_value(), !largest.isEmpty());
        if (preview) {
            EXPECT_EQ(preview->data.size(), largest["bytes"].toInt());
            EXPECT_EQ(RawExif::jpegSize(preview->data), QSize(largest["width"].toInt(), largest["height"].toInt()));
        }
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

TEST(Manifest, JpegExifAgreesWithExiftool) {
    for (const QJsonValue& v : manifest()) {
        const QJsonObject entry = v.toObject();
        const QString file = entry["file"].toString();
        const QJsonObject ex = entry["exiftool"].toObject();
        if (ex["FileType"].toString() != "JPEG") continue;
        SCOPED_TRACE(file.toStdString());
        const auto source = FileSource::open(sample(file));
        ASSERT_TRUE(source);
        // What the browser sorts and lays out by, as the metadata loader reads it.
        const Meta meta = MetadataLoader::read(sample(file), MediaKind::jpeg);
        EXPECT_EQ(QSize(meta.width, meta.height), QSize(ex["ImageWidth"].toInt(), ex["ImageHeight"].toInt()));
        EXPECT_EQ(meta.orientation, ex.contains("OrientationValue") ? ex["OrientationValue"].toInt() : 1);
        // exiftool also composes a capture time from IPTC, which the program does not read.
        const auto captured = ex.contains("Make") ? expectedCapture(ex) : std::nullopt;
        ASSERT_EQ(meta.captured.has_value(), captured.has_value());
        if (captured) { EXPECT_NEAR(*meta.captured, *captured, 1e-6); }

        RawExif::Info info;
        const bool read = RawExif::jpegExif(*source, info);
        EXPECT_EQ(read, ex.contains("Make"));
        if (!read) continue;
        if (info.dateString) info.captured = ExifDate::parseDate(*info.dateString, info.subsec);
        expectExif(info, ex);
    }
}

namespace {
// The information panel's camera rows of a photo against what exiftool reads from it: each
// row there exactly where exiftool has its value, with the lens too where `withLens`.
void expectCameraRows(const QString& path, MediaKind kind, const QJsonObject& ex, bool withLens) {
    PhotoItem photo(path, kind, 1, 1e9);
    std::map<QString, QString> rows;
    for (const auto& [name, value] : MetadataLoader::details(photo)) rows[name] = value;
    const auto row = [&](const char* name) { return rows.count(name) ? rows.at(name) : QString("(none)"); };
    EXPECT_EQ(row("Camera"), ex.contains("Model") ? ex["Model"].toString() : "(none)");
    if (withLens) {
        const QString lens = ex["LensModel"].toString();
        EXPECT_EQ(row("Lens"), lens.isEmpty() ? "(none)" : lens);
    }
    EXPECT_EQ(row("ISO"), ex.contains("ISO") ? text(ex["ISO"]) : "(none)");
    EXPECT_EQ(row("Aperture"), ex.contains("FNumber") ? QString::asprintf("f/%.1f", number(ex["FNumber"])) : "(none)");
    EXPECT_EQ(rows.count("Shutter"), size_t(ex.contains("ExposureTime")));
}
}  // namespace

// Every RAW sample, whatever its maker, as the browser sees it: the size, orientation and capture
// time it sorts and lays out by, the information panel's camera rows, and the largest embedded
// preview as the full view's image.
TEST(Manifest, EveryRawSampleAgreesWithExiftool) {
    // Where the program shows another size than exiftool's ImageSize, and why.
    const std::map<QString, QSize> ownSize = {
        // exiftool gives the RAF header's RawImageCroppedSize, 4256 x 1424: this SuperCCD body
        // stores two photosites per pixel in a diagonal layout, so that is no picture's shape.
        // The program shows the camera's own rendering from the EXIF, 1440 x 960, which keeps
        // the photo's 3:2 proportions in the grid and the full view.
        {"raw/raf/FujiFilm_FinePix_S5Pro_stripped.raf", QSize(1440, 960)},
    };
    int checked = 0;
    for (const QJsonValue& v : manifest()) {
        const QJsonObject entry = v.toObject();
        if (entry["category"].toString() != "raw") continue;
        const QString file = entry["file"].toString();
        SCOPED_TRACE(file.toStdString());
        const QJsonObject ex = entry["exiftool"].toObject();
        TestFolder dir;
        const QString path = dir.file(QFileInfo(file).fileName());
        ASSERT_TRUE(QFile::copy(sample(file), path));

        const Meta meta = MetadataLoader::read(path, MediaKind::raw);
        const QSize expected = ownSize.count(file) ? ownSize.at(file)
                                                   : QSize(ex["ImageWidth"].toInt(), ex["ImageHeight"].toInt());
        EXPECT_EQ(QSize(meta.width, meta.height), expected);
        EXPECT_EQ(meta.orientation, ex["OrientationValue"].toInt());
        const auto captured = expectedCapture(ex);
        ASSERT_EQ(meta.captured.has_value(), captured.has_value());
        if (captured) { EXPECT_NEAR(*meta.captured, *captured, 1e-6); }

        expectCameraRows(path, MediaKind::raw, ex, true);

        const QJsonObject largest = entry["largest_embedded_jpeg"].toObject();
        const DecodedImage full = Decoder::decode(path, MediaKind::raw, std::nullopt, std::nullopt);
        EXPECT_EQ(full.image.size(), QSize(largest["width"].toInt(), largest["height"].toInt()));
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

// Every HEIF sample, whatever its extension (a Canon body writes .HIF), as the browser sees it:
// listed as a HEIF still, the size and capture time it sorts and lays out by, and the
// information panel's camera rows wherever exiftool reads the values behind them.
TEST(Manifest, EveryHeifSampleAgreesWithExiftool) {
    int checked = 0;
    for (const QJsonValue& v : manifest()) {
        const QJsonObject entry = v.toObject();
        if (entry["category"].toString() != "heic") continue;
        const QString file = entry["file"].toString();
        SCOPED_TRACE(file.toStdString());
        const QJsonObject ex = entry["exiftool"].toObject();
        TestFolder dir;
        const QString path = dir.file(QFileInfo(file).fileName());
        ASSERT_TRUE(QFile::copy(sample(file), path));

        const auto listed = FolderScanner::list(dir.path());
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 1u);
        EXPECT_EQ(listed->front()->kind, MediaKind::heic);

        const Meta meta = MetadataLoader::read(path, MediaKind::heic);
        EXPECT_EQ(QSize(meta.width, meta.height), QSize(ex["ImageWidth"].toInt(), ex["ImageHeight"].toInt()));
        const auto captured = expectedCapture(ex);
        ASSERT_EQ(meta.captured.has_value(), captured.has_value());
        if (captured) { EXPECT_NEAR(*meta.captured, *captured, 1e-6); }

        expectCameraRows(path, MediaKind::heic, ex, false);
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}
