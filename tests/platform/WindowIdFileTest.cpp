#include "platform/WindowIdFile.h"
#include "TestFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Points the user's runtime folder at `folder` for one test, and back afterwards.
class RuntimeFolderAt {
public:
    explicit RuntimeFolderAt(const QString& folder)
        : old_(qgetenv("XDG_RUNTIME_DIR")), had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~RuntimeFolderAt() {
        if (had_) qputenv("XDG_RUNTIME_DIR", old_);
        else qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QByteArray old_;
    bool had_;
};
}  // namespace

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

// Two runs side by side: each window's file is in the user's runtime folder and carries
// the run's process number, so neither run overwrites the other's.
TEST(WindowIdFile, EachRunHasItsOwnFileInTheRuntimeFolder) {
    TestFolder runtime;
    RuntimeFolderAt at(runtime.path());
    EXPECT_EQ(WindowIdFile::path(WindowIdFile::browser, 4242), runtime.file("quillmoor-window-id-4242"));
    EXPECT_NE(WindowIdFile::path(WindowIdFile::importWindow, 4242), WindowIdFile::path(WindowIdFile::importWindow, 4243));

    ASSERT_TRUE(WindowIdFile::write(WindowIdFile::path(WindowIdFile::settings, 4242), 11));
    ASSERT_TRUE(WindowIdFile::write(WindowIdFile::path(WindowIdFile::settings, 4243), 22));
    EXPECT_EQ(readAll(runtime.file("quillmoor-settings-window-id-4242")), QByteArray("11"));
    EXPECT_EQ(readAll(runtime.file("quillmoor-settings-window-id-4243")), QByteArray("22"));

    // This run's own file is the one named with its number.
    ASSERT_TRUE(WindowIdFile::writeOwn(WindowIdFile::feedback, 33));
    EXPECT_EQ(readAll(WindowIdFile::path(WindowIdFile::feedback, QCoreApplication::applicationPid())), QByteArray("33"));
}
