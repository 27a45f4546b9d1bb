/*
 * Checks on real files in a test folder that a rename keeps an existing target, and that the hash
 * read back from the drive matches the one computed in memory. The rename tests pass in failing
 * steps to force each fallback. The read-back tests take Sha256 as their reference, which is
 * itself checked here against fixed digests.
 */
#include "platform/ReadBack.h"
#include "platform/SafeFiles.h"
#include "TestFolder.h"
#include <QDir>
#include <QFileInfo>
#include <unistd.h>
#include <cerrno>
#include <gtest/gtest.h>

TEST(SafeFiles, RenameNeverReplaces) {
    TestFolder dir;
    const QString a = dir.write("a.jpg", "A"), b = dir.write("b.jpg", "B");
    EXPECT_EQ(SafeFiles::renameNoReplace(a, b), EEXIST);
    EXPECT_EQ(readAll(a), "A");
    EXPECT_EQ(readAll(b), "B");
    EXPECT_EQ(SafeFiles::renameNoReplace(a, dir.file("c.jpg")), 0);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(readAll(dir.file("c.jpg")), "A");
    EXPECT_EQ(SafeFiles::renameNoReplace(dir.file("none"), dir.file("d")), ENOENT);
}

TEST(SafeFiles, RenameFallsBackWhereTheFileSystemRefusesAStep) {
    // Stands in for the exclusive rename, the first of the two steps; its EINVAL makes
    // renameNoReplace go on to the next way.
    const auto refused = [](const char*, const char*) { return EINVAL; };
    const auto noLinks = [](const char*, const char*) { return EPERM; };  // as on FAT
    const auto link = [](const char* a, const char* b) { return ::link(a, b) == 0 ? 0 : errno; };
    struct Case {
        const char* what;
        SafeFiles::RenameSteps steps;
    } cases[] = {
        {"no exclusive rename: link, then unlink", {refused, link}},
        {"no exclusive rename and no links: look, then rename", {refused, noLinks}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder dir;
        const QString a = dir.write("a.jpg", "A"), b = dir.write("b.jpg", "B");
        EXPECT_EQ(SafeFiles::renameNoReplace(a, b, c.steps), EEXIST);
        EXPECT_EQ(readAll(a), "A");
        EXPECT_EQ(readAll(b), "B");
        EXPECT_EQ(SafeFiles::renameNoReplace(a, dir.file("c.jpg"), c.steps), 0);
        EXPECT_FALSE(QFileInfo::exists(a));
        EXPECT_EQ(readAll(dir.file("c.jpg")), "A");
        // These are b.jpg and c.jpg. A link step without its unlink would leave a.jpg as well and
        // give 3.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // one name each
    }
}

namespace {
QByteArray hexOf(const Sha256::Digest& d) {
    return QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size())).toHex();
}
}  // namespace

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(hexOf(Sha256::of("", 0)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hexOf(Sha256::of("abc", 3)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ReadBack, HashesWhatIsOnTheDrive) {
    TestFolder dir;
    // 123 bytes past 5 MiB, so the size is no multiple of 4096 and the file ends in a partial
    // block.
    QByteArray big(5 * 1024 * 1024 + 123, 'q');
    const QString p = dir.write("big.bin", big);
    const auto r = ReadBack::sha256FromDrive(p);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.size, big.size());
    EXPECT_EQ(r.digest, Sha256::of(big.constData(), size_t(big.size())));
    EXPECT_EQ(ReadBack::sha256FromDrive(dir.file("missing")).error, ENOENT);
}

TEST(ReadBack, HashesEveryPieceInOrderThroughTheCallersBuffer) {
    TestFolder dir;
    QByteArray bytes(100 * 1024 + 123, Qt::Uninitialized);
    // The bytes vary because pieces of one repeated byte would give the same digest in any order.
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) >> 5);
    const QString p = dir.write("varied.bin", bytes);
    // The 102523 bytes are 6 buffers of 16384 and 4219 over, 25 buffers of 4096 and 123 over, or
    // less than one buffer of 1 MiB.
    for (const std::size_t capacity : {std::size_t(16384), std::size_t(4096), std::size_t(1 << 20)}) {
        SCOPED_TRACE(capacity);
        void* buffer = nullptr;
        ASSERT_EQ(::posix_memalign(&buffer, 4096, capacity), 0);
        const auto r = ReadBack::sha256FromDrive(p, buffer, capacity);
        ::free(buffer);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.size, bytes.size());
        EXPECT_EQ(r.digest, Sha256::of(bytes.constData(), size_t(bytes.size())));
    }
}
