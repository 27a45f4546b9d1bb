#include "selftest/ImportChecks.h"
#include "TestFolder.h"
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {
void stamp(const QString& path, double seconds) {
    const timespec t[2] = {{0, UTIME_OMIT}, {time_t(seconds), long((seconds - std::floor(seconds)) * 1e9)}};
    ::utimensat(AT_FDCWD, path.toUtf8().constData(), t, 0);
}
}  // namespace

TEST(ImportChecksSupport, BytesAreTheFixedSequence) {
    EXPECT_EQ(ImportChecks::bytes(8, 1).toHex(' '), "42 46 74 1e 2b da 91 dd");
    EXPECT_EQ(ImportChecks::bytes(8, 2).toHex(' '), "47 2e 68 88 49 55 5d 2c");
    EXPECT_TRUE(ImportChecks::bytes(0, 7).isEmpty());
}

TEST(ImportChecksSupport, SnapshotSkipsSystemItemsOnlyWhenAsked) {
    TestFolder dir;
    dir.write("card/.Spotlight-V100/store.db");
    dir.write("card/DCIM/.DS_Store");
    dir.write("card/DCIM/._A.CR3");
    const QString info = dir.write("card/MISC/info.txt", ImportChecks::bytes(900000, 3));
    stamp(info, 1795000007);
    const QStringList on = ImportChecks::snapshot(dir.file("card"), true);
    ASSERT_EQ(on.size(), 1);
    EXPECT_TRUE(on[0].startsWith("info.txt|900000|1795000007.0|"));
    EXPECT_EQ(on[0].section('|', 3).size(), 64);
    EXPECT_EQ(ImportChecks::snapshot(dir.file("card"), false).size(), 4);

    const QStringList before = ImportChecks::snapshot(dir.file("card"), true);
    dir.write("card/DCIM/new.CR3", "");
    EXPECT_NE(ImportChecks::snapshot(dir.file("card"), true), before);
}

TEST(ImportChecksSupport, FlipByteCountAndLeftovers) {
    TestFolder dir;
    const QString small = dir.write("small", QByteArray(100, 'a'));
    ImportChecks::flipByte(small);
    EXPECT_EQ(readAll(small), QByteArray(100, 'a'));
    const QString big = dir.write("big", QByteArray(101, 'a'));
    ImportChecks::flipByte(big);
    EXPECT_EQ(readAll(big), QByteArray(100, 'a') + char(~'a'));
    ImportChecks::flipByte(big);
    EXPECT_EQ(readAll(big), QByteArray(101, 'a'));

    dir.write("f/a.CR3");
    dir.write("f/.hidden");
    dir.write("f/receipt.txt");
    EXPECT_EQ(ImportChecks::photoCount(dir.file("f")), 1);

    ImportPlan plan;
    ImportTarget t;
    t.folder = dir.file("f");
    plan.targets = {t};
    EXPECT_TRUE(ImportChecks::noLeftovers(plan));
    dir.write("f/.a.CR3.quillmoor-partial");
    EXPECT_FALSE(ImportChecks::noLeftovers(plan));
}

TEST(ImportChecksSupport, CopiesAndDatesAgainstTheCard) {
    TestFolder dir;
    const QString card = dir.write("card/A.CR3", ImportChecks::bytes(5000, 1));
    const QString copy = dir.write("dest/A.CR3", ImportChecks::bytes(5000, 1));
    ImportPlan plan;
    plan.files = {{card, "A.CR3", 5000, 1795000000}};
    ImportTarget t;
    t.folder = dir.file("dest");
    t.names = {{0, "A.CR3"}};
    plan.targets = {t};
    ImportEngine::Result result;
    EXPECT_FALSE(ImportChecks::copiesMatch(plan, result));  // something new, nothing copied
    result.copied = {0};
    result.hashes = {{0, *ImportChecks::hashOf(card)}};
    result.saved = {{{0, "A.CR3"}}};
    EXPECT_TRUE(ImportChecks::copiesMatch(plan, result));
    ImportChecks::flipByte(copy);
    EXPECT_FALSE(ImportChecks::copiesMatch(plan, result));

    stamp(copy, 1795000001.4);
    EXPECT_TRUE(ImportChecks::datesKept(plan, result));
    stamp(copy, 1795000001.5);
    EXPECT_FALSE(ImportChecks::datesKept(plan, result));
    result.saved = {{}};
    EXPECT_FALSE(ImportChecks::datesKept(plan, result));
}
