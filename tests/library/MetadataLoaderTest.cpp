/*
 * Tests how photo metadata is loaded, cached per folder and read from single files. A load takes
 * the photos found in the cache first, reads the others in chunks, and hands each batch to an
 * Apply callback on the main thread. Recorder stores these calls, and settle() has to run before a
 * test looks at them. The later tests skip the loader's queue: they check the cache file's format
 * directly, and read sample files and compare size, orientation and capture time.
 */
#include "TestFolder.h"
#include "formats/HeifMeta.h"
#include "library/MetaCache.h"
#include "library/MetadataLoader.h"
#include "library/XmpStore.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct Call {
    std::vector<PhotoRef> photos;
    std::vector<Meta> metas;
    bool done = false;
};

struct Recorder {
    std::vector<Call> calls;
    MetadataLoader::Apply apply() {
        // The callback captures this, so a Recorder has to outlive the loads it was given to; the
        // tests settle the loader before it goes out of scope.
        return [this](const MetadataLoader::Batch& batch, bool done) {
            Call c;
            for (const auto& [p, m] : batch) {
                c.photos.push_back(p);
                c.metas.push_back(m);
            }
            c.done = done;
            calls.push_back(c);
        };
    }
    std::vector<size_t> sizes() const {
        std::vector<size_t> out;
        for (const auto& c : calls) out.push_back(c.photos.size());
        return out;
    }
    bool finished() const { return !calls.empty() && calls.back().done; }
};

// Lets queued loads run and their batches reach the main thread.
void settle(MetadataLoader& loader) {
    // Waiting comes first because a running load may still queue batches; events processed before
    // that could miss them.
    loader.waitForIdle();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

PhotoRef photoFor(const QString& path, MediaKind kind = MediaKind::jpeg) {
    const QFileInfo info(path);
    // The added fraction is finer than a millisecond, so the cache must keep the time in full for
    // a second load to hit. It also means the photo's value, not the file's own, is what gets
    // compared.
    return makePhoto(path, kind, info.size(),
                     info.lastModified().toMSecsSinceEpoch() / 1000.0 + 0.000123);
}

// A folder of small JPEGs copied from a sample with a capture time.
std::vector<PhotoRef> jpegFolder(const TestFolder& dir, int count) {
    std::vector<PhotoRef> photos;
    const QByteArray bytes = readAll(sample("jpeg/o1_Google_Pixel8Pro_subsec_offset_8x8.jpg"));
    for (int i = 0; i < count; ++i) {
        const QString path = dir.write(QString("IMG_%1.JPG").arg(i, 4, 10, QChar('0')), bytes);
        photos.push_back(photoFor(path));
    }
    return photos;
}

ino_t inode(const QString& path) {
    // A failed stat gives 0. An unchanged inode shows that the file was not replaced by a new one.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

double localTime(const char* exif, double fraction = 0) {
    // The text carries no time zone, so it is read as local time, whichever zone the test runs in.
    // The samples with a time offset are expected to give local time as well.
    return QDateTime::fromString(exif, "yyyy:MM:dd HH:mm:ss").toSecsSinceEpoch() + fraction;
}

}  // namespace

TEST(MetadataLoader, ColdThenWarmLoad) {
    TestFolder dir;
    const auto photos = jpegFolder(dir, 100);
    MetadataLoader loader;

    Recorder cold;
    loader.load(photos, dir.path(), cold.apply());
    settle(loader);
    // Misses are read in chunks of 48: 100 = 48 + 48 + 4, with done set on the last one only.
    EXPECT_EQ(cold.sizes(), (std::vector<size_t>{48, 48, 4}));
    EXPECT_FALSE(cold.calls[0].done);
    EXPECT_TRUE(cold.calls[2].done);
    EXPECT_EQ(cold.calls[0].photos[0], photos[0]);  // chunk order is the photos' order
    // The third batch starts at photo 96, so its entry 3 is photo 99.
    EXPECT_EQ(cold.calls[2].photos[3], photos[99]);
    const Meta& first = cold.calls[0].metas[0];
    EXPECT_EQ(first.width, 8);
    EXPECT_EQ(first.captured, localTime("2023:10:06 22:53:51", 0.724));
    EXPECT_EQ(MetaCache::load(dir.path()).size(), 100u);

    // Everything hits: one batch, done, and the cache file is not rewritten.
    const ino_t written = inode(MetaCache::path(dir.path()));
    Recorder warm;
    loader.load(photos, dir.path(), warm.apply());
    settle(loader);
    // Cache hits are not cut into chunks: all 100 arrive together.
    EXPECT_EQ(warm.sizes(), std::vector<size_t>{100});
    EXPECT_TRUE(warm.finished());
    EXPECT_EQ(warm.calls[0].metas[5], cold.calls[0].metas[5]);
    EXPECT_EQ(inode(MetaCache::path(dir.path())), written);
}

TEST(MetadataLoader, ChangedModificationTimeIsAMiss) {
    TestFolder dir;
    auto photos = jpegFolder(dir, 5);
    MetadataLoader loader;
    Recorder first;
    loader.load(photos, dir.path(), first.apply());
    settle(loader);

    // The same file, a microsecond later: no tolerance.
    photos[2] = makePhoto(photos[2]->path, photos[2]->kind, photos[2]->fileSize,
                          photos[2]->modified + 1e-6);
    Recorder second;
    loader.load(photos, dir.path(), second.apply());
    settle(loader);
    // The four hits come first in one batch, which is not done because one miss still has to be
    // read.
    ASSERT_EQ(second.sizes(), (std::vector<size_t>{4, 1}));
    EXPECT_FALSE(second.calls[0].done);
    EXPECT_EQ(second.calls[1].photos[0], photos[2]);
    EXPECT_TRUE(second.calls[1].done);
    // The stale entry was replaced, so the next load with this time would hit.
    EXPECT_EQ(MetaCache::load(dir.path()).at("IMG_0002.JPG").m, photos[2]->modified);
}

TEST(MetadataLoader, SupersededLoadStopsAndSavesNothing) {
    TestFolder a;
    TestFolder b;
    const auto first = jpegFolder(a, 60);
    const auto second = jpegFolder(b, 3);
    MetadataLoader loader;
    Recorder ra;
    Recorder rb;
    loader.load(first, a.path(), ra.apply());
    loader.load(second, b.path(), rb.apply());
    settle(loader);
    // The event loop has not run between the two loads, so whatever the first one had already
    // queued must be dropped too, and not delivered late.
    EXPECT_TRUE(ra.calls.empty());
    EXPECT_FALSE(QFileInfo::exists(MetaCache::path(a.path())));
    EXPECT_EQ(rb.sizes(), std::vector<size_t>{3});

    // cancel() alone supersedes too.
    Recorder rc;
    loader.load(first, a.path(), rc.apply());
    loader.cancel();
    settle(loader);
    EXPECT_TRUE(rc.calls.empty());
}

TEST(MetadataLoader, AddedPhotosFollowWithoutSupersedingTheLoad) {
    TestFolder dir;
    const auto photos = jpegFolder(dir, 60);
    MetadataLoader loader;
    Recorder whole;
    Recorder added;
    loader.load(std::vector<PhotoRef>(photos.begin(), photos.begin() + 50), dir.path(),
                whole.apply());
    loader.loadAdded(std::vector<PhotoRef>(photos.begin() + 50, photos.end()), dir.path(),
                     added.apply());
    settle(loader);
    // The 50 photos come as 48 + 2 and the 10 added ones as a batch of their own, each load with
    // its own done.
    EXPECT_EQ(whole.sizes(), (std::vector<size_t>{48, 2}));
    EXPECT_TRUE(whole.finished());
    EXPECT_EQ(added.sizes(), std::vector<size_t>{10});
    EXPECT_TRUE(added.finished());
    // The added load saved its 10 entries together with the 50 from the first; had it written only
    // its own, 10 would be left.
    EXPECT_EQ(MetaCache::load(dir.path()).size(), 60u);

    // Leaving the folder stops added loads as well.
    Recorder late;
    loader.loadAdded(photos, dir.path(), late.apply());
    loader.cancel();
    settle(loader);
    EXPECT_TRUE(late.calls.empty());
}

TEST(MetadataLoader, TagsAreReadFreshOnEveryLoad) {
    TestFolder dir;
    const auto photos = jpegFolder(dir, 3);
    MetadataLoader loader;
    Recorder first;
    loader.load(photos, dir.path(), first.apply());
    settle(loader);
    EXPECT_EQ(first.calls[0].metas[1].tag, 0);

    // Another tool tags the photo; the reload is all cache hits and still sees it.
    ASSERT_TRUE(XmpStore::write(2, QString("Red"), photos[1]->path));
    Recorder second;
    loader.load(photos, dir.path(), second.apply());
    settle(loader);
    // A single batch of three means that none of the photos was a miss.
    ASSERT_EQ(second.sizes(), std::vector<size_t>{3});
    EXPECT_EQ(second.calls[0].metas[1].tag, 2);
}

TEST(MetadataLoader, EmptyListCallsNothingAndWritesNothing) {
    TestFolder dir;
    MetadataLoader loader;
    Recorder r;
    loader.load({}, dir.path(), r.apply());
    settle(loader);
    // Not even a final done call is made, so a caller cannot count on one after passing an empty
    // list.
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(QFileInfo::exists(MetaCache::path(dir.path())));
}

TEST(MetaCache, RoundTripAndRejection) {
    TestFolder dir;
    // The times are picked to lose digits if written carelessly: 0.1 + 0.2 is not the same double
    // as 0.3, and 1e16 + 2 needs 17 digits. They must come back exactly, since hits are decided
    // without tolerance.
    const MetaCache::Files files{
        {"a.jpg", {1700000000.123456789, 1699999999.000001, 6000, 4000, 6}},
        {"b.mov", {0.1 + 0.2, std::nullopt, 0, 0, 1}},
        {"c.cr3", {1e16 + 2, -12.25, 1, 2, 8}},
    };
    MetaCache::save(dir.path(), files);
    EXPECT_EQ(MetaCache::load(dir.path()), files);
    const QJsonObject stored =
        QJsonDocument::fromJson(readAll(MetaCache::path(dir.path()))).object()["files"].toObject();
    // A missing capture time is left out of the entry and not stored as null or 0.
    EXPECT_FALSE(stored["b.mov"].toObject().contains("c"));
    // Each folder has its own file; "x/.." names the same folder as its parent.
    EXPECT_NE(MetaCache::path(dir.path()), MetaCache::path(dir.file("sub")));
    EXPECT_EQ(MetaCache::path(dir.path()), MetaCache::path(dir.file("sub/..")));

    // A time that is not a finite number: nothing is written.
    MetaCache::save(dir.file("sub"), {{"x", {std::nan(""), std::nullopt, 0, 0, 1}}});
    EXPECT_FALSE(QFileInfo::exists(MetaCache::path(dir.file("sub"))));

    // Anything that does not decode whole counts as an empty cache.
    const char* broken[] = {
        "not json",
        "{\"files\": []}",
        "{\"files\": {\"a\": {\"m\": 1, \"w\": 2, \"h\": 3}}}",
        "{\"files\": {\"a\": {\"m\": 1, \"w\": 2.5, \"h\": 3, \"o\": 1}}}",
        "{\"files\": {\"a\": {\"m\": 1, \"c\": \"x\", \"w\": 2, \"h\": 3, \"o\": 1}}}",
        "{\"files\": {\"a\": {\"m\": 1, \"w\": 2, \"h\": 3, \"o\": 1}, \"b\": 4}}",
    };
    // The texts fail in turn by not being JSON, by an array in place of the object, by a missing
    // orientation, by a fractional width and by a capture time that is a string. In the last one
    // the entry “a” is good, yet the bad “b” beside it discards both.
    for (const char* text : broken) {
        QFile f(MetaCache::path(dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        EXPECT_TRUE(MetaCache::load(dir.path()).empty()) << text;
    }
}

TEST(MetadataLoader, ReadAgreesWithTheSamples) {
    // For photos, w and h are the size before orientation is applied: the first Samsung sample is
    // 2576 by 1932 with orientation 6, although it is shown upright as a portrait. Videos are
    // different, as the portrait test below shows.
    struct Case {
        const char* file;
        MediaKind kind;
        int w, h, o;
        std::optional<double> captured;
    } cases[] = {
        {"jpeg/o6_Samsung_SM-J327T1_subsec.jpg", MediaKind::jpeg, 2576, 1932, 6,
         localTime("2019:09:26 16:38:00", 0.0532)},
        {"jpeg/o8_Canon_PowerShot_A85.jpg", MediaKind::jpeg, 1704, 2272, 8,
         localTime("2005:01:31 05:51:17")},
        {"jpeg/noorientation_vivo_X90ProPlus_subsec_offset.jpg", MediaKind::jpeg, 3072, 4096, 1,
         localTime("2023:07:09 20:36:33", 0.616)},
        {"jpeg/o1_motorola_moto_g9_plus_subsec.jpg", MediaKind::jpeg, 4640, 3472, 1,
         localTime("2025:06:01 16:59:26", 0.02346)},
        {"heic/Apple_iPhone7_o1.heic", MediaKind::heic, 4032, 3024, 1,
         localTime("2019:03:21 11:04:22", 0.348)},
        {"other/Nikon_D1X_GIMP.png", MediaKind::png, 200, 130, 1,
         localTime("2004:06:21 23:37:53", 0.06)},
        {"other/Nikon_D1X_Photoshop.tiff", MediaKind::tiff, 200, 130, 1,
         localTime("2004:06:21 23:37:53", 0.06)},
        {"other/animated_40frames.gif", MediaKind::gif, 40, 30, 1, std::nullopt},
        {"raw/cr2/Canon_EOS_350D_stripped.cr2", MediaKind::raw, 3456, 2304, 1,
         localTime("2005:08:03 18:59:18")},
        {"raw/cr3/Canon_EOS_R6_pruned.CR3", MediaKind::raw, 3408, 2272, 1,
         localTime("2021:05:12 12:21:21", 0.92)},
        {"raw/nef/Nikon_D70_stripped.nef", MediaKind::raw, 3040, 2014, 1,
         localTime("2004:06:09 16:02:35")},
        {"broken/zero_bytes.mov", MediaKind::video, 0, 0, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TestFolder dir;
        const QString path = dir.file(QFileInfo(c.file).fileName());
        // Each sample is copied into a folder of its own, so no sidecar lies beside it and the tag
        // has to be 0.
        ASSERT_TRUE(QFile::copy(sample(c.file), path));
        const Meta m = MetadataLoader::read(path, c.kind);
        EXPECT_EQ(m.width, c.w);
        EXPECT_EQ(m.height, c.h);
        EXPECT_EQ(m.orientation, c.o);
        // A video's capture time can come from the file's birth time, which for a fresh copy is
        // the moment of the test, so no fixed value can be expected.
        if (c.kind != MediaKind::video) {
            ASSERT_EQ(m.captured.has_value(), c.captured.has_value());
            if (c.captured) {
                EXPECT_NEAR(*m.captured, *c.captured, 1e-6);
            }
        }
        EXPECT_EQ(m.tag, 0);
    }
}

TEST(MetadataLoader, UnparsableOriginalDateIsFinal) {
    // An EXIF original date-time that does not parse gives no capture time, even when
    // the IFD0 date-time would.
    TestFolder dir;
    QByteArray bytes = readAll(sample("jpeg/o3_Apple_iPhone5.jpg"));
    const QByteArray original = "2012:09:29 16:11:25";
    // IFD0 DateTime, then the Exif IFD's DateTimeOriginal and DateTimeDigitized.
    const qsizetype at = bytes.indexOf(original, bytes.indexOf(original) + 1);
    // The search starts just after the first match, so this is the second date, DateTimeOriginal.
    // A value of -1 would mean the sample lacks it.
    ASSERT_GT(at, 0);
    // The replacement has the same 19 characters, so the offsets inside the EXIF data still hold;
    // only the dashes make the date unparsable.
    bytes.replace(at, original.size(), "2012-09-29 16:11:25");
    const QString path = dir.write("a.jpg", bytes);
    EXPECT_FALSE(MetadataLoader::read(path, MediaKind::jpeg).captured);
}

TEST(MetadataLoader, PortraitVideoReportsPortraitSize) {
    TestFolder dir;
    for (const char* file : {"video/Apple_CoreMedia_portrait_rot90.mp4",
                             "video/Apple_iPhone6_portrait_rot90.mov"}) {
        SCOPED_TRACE(file);
        const QString path = dir.file(QFileInfo(file).fileName());
        ASSERT_TRUE(QFile::copy(sample(file), path));
        const Meta m = MetadataLoader::read(path, MediaKind::video);
        // The rotation is already applied to a video's size, so a portrait clip is taller than
        // wide without any help from the orientation.
        EXPECT_LT(m.width, m.height);
        EXPECT_TRUE(m.captured.has_value());  // birth time, else the container's
    }
    const QString landscape = dir.file("a.mp4");
    QFile::copy(sample("video/Android_6.0.1_1080p.mp4"), landscape);
    const Meta m = MetadataLoader::read(landscape, MediaKind::video);
    // A clip in landscape must keep its width and height unswapped.
    EXPECT_EQ(m.width, 1920);
    EXPECT_EQ(m.height, 1080);
}

TEST(HeifMeta, SizeExifAndXmpOfTheSamples) {
    // The flag tells whether the sample is expected to carry an XMP packet. The sizes are again
    // those before rotation, as the sample with irot270 shows.
    const std::tuple<const char*, int, int, bool> cases[] = {
        {"heic/Apple_iPhone7_o1.heic", 4032, 3024, false},
        {"heic/Apple_iPhone13ProMax_irot270_o6.heic", 4032, 3024, false},
        {"heic/Canon_EOS_R5.HIF", 2400, 1600, true},
        {"heic/Samsung_Galaxy_S24FE_o6.heic", 4000, 1848, true},
    };
    for (const auto& [file, w, h, xmp] : cases) {
        SCOPED_TRACE(file);
        const auto info = HeifMeta::read(sample(file));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, w);
        EXPECT_EQ(info->height, h);
        // The EXIF data must begin at the TIFF byte order mark, MM for big-endian or II for
        // little-endian, with no header ahead of it.
        EXPECT_TRUE(info->exif.startsWith("MM") || info->exif.startsWith("II"));
        EXPECT_EQ(info->xmp.contains("x:xmpmeta"), xmp);
    }
    // Orientation and capture time come from the EXIF item.
    const Meta m = MetadataLoader::read(sample("heic/Apple_iPhone13ProMax_irot270_o6.heic"),
                                        MediaKind::heic);
    EXPECT_EQ(m.orientation, 6);
    EXPECT_EQ(m.captured, localTime("2022:02:16 12:55:41", 0.762));
    // Either outcome is accepted for the damaged file, no result or one without a width; only a
    // positive width fails.
    EXPECT_FALSE(HeifMeta::read(sample("broken/oom_large_box.heic")).has_value() &&
                 HeifMeta::read(sample("broken/oom_large_box.heic"))->width > 0);
    EXPECT_FALSE(HeifMeta::read(sample("jpeg/o3_Apple_iPhone5.jpg")));
}
