/*
 * Checks the import record, a text file with one JSON object per line, along with file hashing and
 * raw writing. The record tests build entries with line(), pass them through append(), and compare
 * the bytes on disk as well as what read() gives back. Damage is put in by rewriting the file
 * between the two. Expected errors arrive as an ImportFailure whose message is compared word for
 * word.
 */
#include "import/FileHasher.h"
#include "import/ImportRecord.h"
#include "fileops/Hex.h"
#include "platform/Sha256.h"
#include "ImportFixtures.h"
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace {
// 7.5 and the .25 in t are exact in binary, so an entry read back compares equal with ==. Passing
// std::nullopt for v gives an entry without that key.
ImportRecordLine line(const QString& name, std::optional<QString> v = QString("UUID-1")) {
    ImportRecordLine l;
    l.k = name.toLower() + "|3|7";
    l.n = name;
    l.s = 3;
    l.m = 7.5;
    l.h = QString(64, 'a');
    l.f = name;
    l.t = 1795000000.25;
    l.c = "EOS_DIGITAL";
    l.v = v;
    return l;
}
}  // namespace

TEST(ImportRecord, AppendWritesSortedCompactLinesWith0644) {
    TestFolder dir;
    const QString record = dir.file(importRecordName);
    // With this umask an ordinary create with mode 0644 ends up as 0600, so the mode check below
    // passes when append() isn't bound by the umask. The umask belongs to the whole process, hence
    // the restore right after.
    const mode_t old = ::umask(077);
    ImportRecord::append({line("A.CR3")}, record);
    ::umask(old);
    EXPECT_EQ(readAll(record),
              "{\"c\":\"EOS_DIGITAL\",\"f\":\"A.CR3\",\"h\":\"" + QByteArray(64, 'a') +
                  "\",\"k\":\"a.cr3|3|7\",\"m\":7.5,\"n\":\"A.CR3\",\"s\":3,\"t\":1795000000.25,\"v\":\"UUID-1\"}\n");
    struct stat st;
    ASSERT_EQ(::stat(record.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ImportRecord::append({line("B.CR3", std::nullopt)}, record);
    const QByteArray text = readAll(record);
    EXPECT_EQ(text.count('\n'), 2);
    // Piece 1 is B's line; a missing v leaves the key out instead of writing null.
    EXPECT_FALSE(text.split('\n')[1].contains("\"v\""));
    EXPECT_EQ(ImportRecord::read(record), (std::vector<ImportRecordLine>{line("A.CR3"), line("B.CR3", std::nullopt)}));
}

TEST(ImportRecord, RepairsACutLineAndReadsAroundDamage) {
    TestFolder dir;
    const QString record = dir.file(importRecordName);
    ImportRecord::append({line("A.CR3")}, record);
    QByteArray damaged = readAll(record);
    damaged += "plain text\n\n{\"k\":\"x\",\"n\":\"x\",\"s\":1,\"m\":1,\"f\":\"x\",\"t\":1}\n";  // no "h"
    damaged += "{\"k\":\"\xff\xfe\",\"n\":\"x\",\"s\":1,\"m\":1,\"h\":\"x\",\"f\":\"x\",\"t\":1}\n";  // bad UTF-8
    damaged += "{\"c\":\"EOS\",\"f\":\"C.CR3\",\"h\":\"h\",\"k\":\"c\",\"m\":1,\"n\":\"C.CR3\",\"s\":1,\"t\":2,\"zz\":1}\n";
    damaged += "{\"k\":\"cut off by a cra";  // no line feed
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(damaged);
    f.close();

    auto lines = ImportRecord::read(record);
    // A and C survive; the plain text, the blank line, the two bad objects and the cut line are
    // skipped without an error.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], line("A.CR3"));
    EXPECT_EQ(lines[1].f, "C.CR3");  // an unknown key is ignored

    ImportRecord::append({line("B.CR3")}, record);
    EXPECT_TRUE(readAll(record).endsWith("cut off by a cra\n" + readAll(record).split('\n').at(7) + "\n"));
    lines = ImportRecord::read(record);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], line("B.CR3"));

    // An empty record gets no extra line feed.
    const QString empty = dir.write("empty/" + QString(importRecordName), "");
    ImportRecord::append({line("A.CR3")}, empty);
    EXPECT_FALSE(readAll(empty).startsWith('\n'));
    EXPECT_TRUE(ImportRecord::read(dir.file("missing")).empty());
}

TEST(ImportRecord, AppendIntoMissingFolderFails) {
    TestFolder dir;
    try {
        ImportRecord::append({line("A.CR3")}, dir.file("nope/") + importRecordName);
        FAIL();
    } catch (const ImportFailure& f) {
        EXPECT_EQ(f.kind, ImportFailure::write);
        EXPECT_EQ(f.message, "Couldn't write the import record (No such file or directory)");
    }
}

TEST(FileHasher, HashesFromTheDriveAndNamesMissingFiles) {
    TestFolder dir;
    const AlignedBuffer buf(1 << 20);
    const auto empty = FileHasher::sha256AndSize(dir.write("empty", ""), buf);
    EXPECT_EQ(empty.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(empty.size, 0);
    // Three full buffers plus 5 bytes, so the hash has to carry over between reads and take in a
    // short tail.
    const QByteArray big = seeded(3 * (1 << 20) + 5, 9);
    const auto h = FileHasher::sha256AndSize(dir.write("big", big), buf);
    EXPECT_EQ(h.size, big.size());
    EXPECT_EQ(h.sha256, hex(Sha256::of(big.constData(), size_t(big.size()))));
    try {
        FileHasher::sha256AndSize(dir.file("gone.CR3"), buf);
        FAIL();
    } catch (const ImportFailure& f) {
        EXPECT_EQ(f, (ImportFailure{ImportFailure::read, "Couldn't open gone.CR3 (No such file or directory)"}));
    }
}

TEST(WriteAll, FullDriveNamesItsVolumeAndZeroWritesNothing) {
    TestFolder dir;
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    writeAll(full, "abc", 0, dir.path());
    try {
        // x/y doesn't exist, yet the message still has to name the volume it would be on.
        writeAll(full, "abc", 3, dir.file("x/y"));
        FAIL();
    } catch (const ImportFailure& f) {
        EXPECT_EQ(f, (ImportFailure{ImportFailure::write, "this computer is full"}));
    }
    ::close(full);
    try {
        writeAll(-1, "abc", 3, dir.path());
        FAIL();
    } catch (const ImportFailure& f) {
        EXPECT_EQ(f.message, "Couldn't write to this computer (Bad file descriptor)");
    }
}
