#include "platform/ReadBack.h"
#include "platform/SafeFiles.h"
#include "TestFolder.h"
#include <QFileInfo>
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
    QByteArray big(5 * 1024 * 1024 + 123, 'q');
    const QString p = dir.write("big.bin", big);
    const auto r = ReadBack::sha256FromDrive(p);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.size, big.size());
    EXPECT_EQ(r.digest, Sha256::of(big.constData(), size_t(big.size())));
    EXPECT_EQ(ReadBack::sha256FromDrive(dir.file("missing")).error, ENOENT);
}
