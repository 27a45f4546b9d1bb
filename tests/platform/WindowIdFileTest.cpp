#include "platform/WindowIdFile.h"
#include "TestFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(WindowIdFile, ReplacesAPlantedLinkInsteadOfWritingThroughIt) {
    TestFolder folder;
    const QString victim = folder.write("victim.txt", "precious");
    const QString fixed = folder.file("quillmoor-window-id");
    ASSERT_TRUE(QFile::link(victim, fixed));

    ASSERT_TRUE(WindowIdFile::write(fixed, 4194311));
    EXPECT_EQ(readAll(victim), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(fixed).isSymLink());
    EXPECT_EQ(readAll(fixed), QByteArray("4194311"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(WindowIdFile, FailsQuietlyWhereItCannotWrite) {
    EXPECT_FALSE(WindowIdFile::write(QStringLiteral("/nonexistent-folder/quillmoor-window-id"), 1));
}
