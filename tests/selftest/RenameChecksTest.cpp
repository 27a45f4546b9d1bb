/*
 * Runs the rename self-checks in a temporary folder and compares three results: the lines printed,
 * the shared failure counter and the files left on disk.
 */
#include "selftest/SelfTest.h"
#include "selftest/SelfTestGroups.h"
#include "TestFolder.h"
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

TEST(RenameChecks, AllFourteenPassAndLeaveTheirFiles) {
    TestFolder dir;
    const auto before = SelfTest::failures;
    testing::internal::CaptureStdout();
    SelfTest::renameChecks(dir.file("rename"));
    // Text still in stdio's buffer would be missing from the captured output.
    fflush(stdout);
    const QStringList lines = QString::fromStdString(testing::internal::GetCapturedStdout())
                                  .split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(SelfTest::failures, before) << lines.join('\n').toStdString();
    // Asserted, not expected, because lines[10] below needs the full list.
    ASSERT_EQ(lines.size(), 14);
    for (const QString& line : lines) EXPECT_TRUE(line.startsWith("PASS  rename: ")) << line.toStdString();
    EXPECT_EQ(lines[10], "PASS  rename: the files are renamed on disk ([\"KT2_0001.CR3\", \"ivy-marsh-10001.CR3\", "
                         "\"ivy-marsh-10001.JPG\", \"ivy-marsh-10001.xmp\", \"ivy-marsh-10002.CR3\", \"keep.CR3\"])");
    // Describes the folder after the whole run: the ivy-marsh names printed in the eleventh line
    // are gone again.
    QStringList left = QDir(dir.file("rename")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, QStringList({"KT1_0001.CR3", "KT1_0001.JPG", "KT1_0001.xmp", "KT1_0002.CR3", "KT2_0001.CR3",
                                 "keep.CR3", "late-2.CR3", "x.JPG", "y.JPG"}));
}
