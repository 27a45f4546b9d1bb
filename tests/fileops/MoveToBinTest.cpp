#include "fileops/FileOps.h"
#include "TestFolder.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>

namespace {
struct BinFolder {
    TestFolder dir;
    BinFolder() {
        for (const char* n : {"K_0001.CR3", "K_0001.JPG", "K_0001.xmp", "K_0002.CR3", "K_0002.xmp",
                              "K_0003.CR3", "K_0003.MOV", "K_0003.XMP", "K_0004.CR3", "k_0004.xmp",
                              "K_0005.JPG", "K_0005.Xmp", "lone.xmp"})
            dir.write(n, n);
    }
    QStringList paths(const QStringList& names) const {
        QStringList out;
        for (const QString& n : names) out << dir.file(n);
        return out;
    }
    QStringList planned(const QStringList& names) const {
        QStringList out;
        for (const QString& p : FileOps::binPlan(paths(names))) out << QFileInfo(p).fileName();
        return out;
    }
};
}  // namespace

TEST(MoveToBin, TagFilesGoOnlyWithEveryPhotoThatUsesThem) {
    BinFolder f;
    struct Case { QStringList selected, planned; };
    const Case cases[] = {
        {{"K_0001.CR3"}, {"K_0001.CR3"}},                                  // the JPEG still uses it
        {{"K_0001.CR3", "K_0001.JPG"}, {"K_0001.CR3", "K_0001.JPG", "K_0001.xmp"}},
        {{"K_0002.CR3", "K_0002.CR3"}, {"K_0002.CR3", "K_0002.xmp"}},      // selected twice, planned once
        {{"K_0003.CR3"}, {"K_0003.CR3"}},                                  // a video partner stays
        {{"K_0003.MOV", "K_0003.CR3"}, {"K_0003.MOV", "K_0003.CR3", "K_0003.XMP"}},
        {{"K_0004.CR3"}, {"K_0004.CR3"}},                                  // base names differ in case
        {{"K_0005.JPG"}, {"K_0005.JPG", "K_0005.Xmp"}},
        {{"lone.xmp"}, {"lone.xmp"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(f.planned(c.selected), c.planned) << c.selected.join(",").toStdString();
}

TEST(MoveToBin, BinsWhereTheyCanBePutBack) {
    BinFolder f;
    const auto r = FileOps::moveToBin(f.paths({"K_0002.CR3", "gone.JPG"}));
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].first, "gone.JPG");
    EXPECT_FALSE(r.failed[0].second.isEmpty());
    ASSERT_EQ(r.binned.size(), 2);
    for (const QString n : {"K_0002.CR3", "K_0002.xmp"}) {
        EXPECT_FALSE(QFileInfo::exists(f.dir.file(n)));
        const QString inBin = r.binned.value(f.dir.file(n));
        EXPECT_NE(inBin, f.dir.file(n));
        EXPECT_TRUE(inBin.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                     "/Trash/files/")) << inBin.toStdString();
        EXPECT_EQ(readAll(inBin), QByteArray(n.toUtf8())) << inBin.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(f.dir.file("K_0001.CR3")));
    EXPECT_TRUE(QFileInfo::exists(f.dir.file("K_0001.xmp")));
}

TEST(MoveToBin, NoBinMeansNothingMoves) {
    // With the data folder impossible to make, Qt would move the files into the working
    // directory; they must stay where they are instead.
    BinFolder f;
    const QString blocker = f.dir.write("not-a-folder");
    qputenv("XDG_DATA_HOME", (blocker + "/share").toUtf8());
    const auto r = FileOps::moveToBin(f.paths({"K_0002.CR3"}));
    EXPECT_TRUE(r.binned.isEmpty());
    ASSERT_EQ(r.failed.size(), 2u);
    EXPECT_TRUE(r.failed[0].second.startsWith("The Bin isn’t available"));
    EXPECT_TRUE(QFileInfo::exists(f.dir.file("K_0002.CR3")));
    EXPECT_TRUE(QFileInfo::exists(f.dir.file("K_0002.xmp")));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/files/K_0002.CR3"));
}

TEST(MoveToBin, AFileWhoseBinRecordCannotBeWrittenStaysWhereItWas) {
    // A drive too full for the Bin's record, played with a file-size limit of nothing: the
    // file itself moves (a rename), its record stays empty.
    BinFolder f;
    qputenv("XDG_DATA_HOME", f.dir.mkdir("share").toUtf8());  // a Bin of this test's own
    QDir().mkpath(f.dir.file("share/Trash/files"));
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const rlimit none{0, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const auto r = FileOps::moveToBin(f.paths({"K_0002.CR3"}));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(r.binned.isEmpty());
    ASSERT_EQ(r.failed.size(), 2u);
    EXPECT_EQ(r.failed[0].first, "K_0002.CR3");
    EXPECT_EQ(r.failed[0].second, "The Bin couldn’t record where this file came from, so it was left where it was");
    for (const char* n : {"K_0002.CR3", "K_0002.xmp"}) EXPECT_EQ(readAll(f.dir.file(n)), QByteArray(n));
    const QString bin = f.dir.file("share/Trash");
    EXPECT_TRUE(QDir(bin + "/files").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(bin + "/info").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
