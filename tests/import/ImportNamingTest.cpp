/*
 * Checks the names offered for an import folder, remembered or made from the newest file date, and
 * the camera model read from the files. Remembered names are strings of the form "seconds|name",
 * keyed by the volume's id, or by the source's name when it has no volume. The current time is
 * passed in, so the results don't depend on when the tests run.
 */
#include "import/ImportNaming.h"
#include "library/Prefs.h"
#include "ImportFixtures.h"
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

// 48 hours are 172800 seconds: an entry stored at 1700000000 still counts at 1700172799 and has
// lapsed at 1700172800.
TEST(ImportNaming, RememberedFolderLastsFortyEightHours) {
    const ImportSource card{"/media/me/EOS", "EOS_DIGITAL", true, QString("1234-ABCD")};
    const ImportSource folder{"/home/me/dump", "dump", false, std::nullopt};
    const struct {
        QString stored;
        double now;
        std::optional<QString> name;
    } cases[] = {
        {"1700000000|Shoot", 1700172799, QString("Shoot")},
        {"1700000000|Shoot", 1700172800, std::nullopt},
        {"1700000000|a|b", 1700000001, QString("a|b")},
        {"1800000000|Future", 1700000000, QString("Future")},
        {"1700000000|", 1700000001, QString("")},
        {"x|Shoot", 1700000001, std::nullopt},
        {"1700000000", 1700000001, std::nullopt},
        {"|Shoot", 1700000001, std::nullopt},
    };
    // Only the first bar separates time from name, so "1700000000|a|b" gives "a|b". An empty name
    // is still an answer, while an entry with no bar or no numeric time gives none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(ImportNaming::rememberedFolder(card, {{"1234-ABCD", c.stored}}, c.now), c.name);
    }
    // A source without a volume is known by its name; a card by its volume only.
    const QMap<QString, QString> byName{{"dump", "1700000000|Dump"}, {"EOS_DIGITAL", "1700000000|Wrong"}};
    EXPECT_EQ(ImportNaming::rememberedFolder(folder, byName, 1700000001), QString("Dump"));
    EXPECT_FALSE(ImportNaming::rememberedFolder(card, byName, 1700000001));
}

TEST(ImportNaming, RememberKeepsTheOtherEntries) {
    Prefs::shared().setImportFolders({{"OTHER", "1|Old"}});
    const ImportSource card{"/media/me/EOS", "EOS_DIGITAL", true, QString("1234-ABCD")};
    ImportNaming::remember(card, "Greta & Olav", 1700000123.9);
    const QMap<QString, QString> stored = Prefs::shared().importFolders();
    EXPECT_EQ(stored.value("OTHER"), "1|Old");
    EXPECT_EQ(stored.value("1234-ABCD"), "1700000123|Greta & Olav");
    // The preferences are shared by the whole process, so the entries are cleared for the tests
    // that follow.
    Prefs::shared().setImportFolders({});
}

TEST(ImportNaming, DefaultNameIsTheNewestDateInTheLocalZone) {
    const QTimeZone london("Europe/London");
    const QDateTime now(QDate(2026, 5, 2), QTime(9, 0), london);
    auto file = [](double modified) { return SourceFile{"/c/x.jpg", "x.jpg", 1, modified, {}}; };
    // 2026-03-13 23:30 and 2026-03-14 00:10 in London (GMT in March).
    EXPECT_EQ(ImportNaming::defaultFolderName({file(1773444600), file(1773447000)}, now), "2026-03-14");
    // Dates at or before 1970 and the scanner's "no date" are passed over.
    EXPECT_EQ(ImportNaming::defaultFolderName({file(1773444600), file(-86400 * 400), file(0)}, now), "2026-03-13");
    // With no usable date among the files, the day comes from now.
    EXPECT_EQ(ImportNaming::defaultFolderName({file(distantPast), file(0)}, now), "2026-05-02");
    EXPECT_EQ(ImportNaming::defaultFolderName({}, now), "2026-05-02");
    // Summer time moves the day: 23:30 UTC on 30 June is already 1 July in London.
    EXPECT_EQ(ImportNaming::defaultFolderName({file(1782862200)}, now), "2026-07-01");
}

TEST(ImportNaming, CameraOfTheFirstStillPhotoOnly) {
    TestFolder dir;
    const QString withModel = dir.file("a/IMG_0002.JPG"), withoutModel = dir.file("a/IMG_0001.JPG");
    // QFile::copy doesn't make folders, so this has to come before the copies.
    QDir().mkpath(dir.file("a"));
    QFile::copy(sample("jpeg/o3_Apple_iPhone5.jpg"), withModel);
    QFile::copy(sample("jpeg/PhotoMechanic_IPTC_8x8.jpg"), withoutModel);
    const QString clip = dir.write("a/MVI_0001.MP4", seeded(100, 1));
    const QString sidecar = dir.write("a/IMG_0001.XMP", "<x/>");
    auto f = [](const QString& p) { return SourceFile{p, QFileInfo(p).fileName(), QFileInfo(p).size(), 1, {}}; };
    // List order decides, not name order: the clip and the sidecar are passed over and IMG_0002
    // comes first here. With the photos swapped, the first one has no model and the search ends
    // there without trying the next.
    EXPECT_EQ(ImportNaming::cameraModel({f(clip), f(sidecar), f(withModel), f(withoutModel)}), QString("iPhone 5"));
    EXPECT_FALSE(ImportNaming::cameraModel({f(withoutModel), f(withModel)}));
    EXPECT_FALSE(ImportNaming::cameraModel({f(clip), f(sidecar)}));
    EXPECT_FALSE(ImportNaming::cameraModel({}));
}
