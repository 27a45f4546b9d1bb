// How much of a file the Exiv2 road reads for its metadata.
#include "TestFolder.h"
#include "formats/ImageMetadata.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Bytes this process has read through system calls so far (rchar of /proc/self/io).
qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

}  // namespace

// A large file that begins as no container Exiv2 takes (a RAW name on other data) is read no
// further than its first megabyte, nor is one that begins as a TIFF, whose directories are read
// by their offsets; another container is still read whole when its first part does not parse,
// as its boxes or chunks may lie further in.
TEST(ImageMetadata, OnlyAContainerIsReadWholeForItsMetadata) {
    struct Case { const char* name; QByteArray start; bool readWhole; };
    const Case cases[] = {
        {"other.nef", QByteArray(16, '\0'), false},
        {"tiff.nef", QByteArray("II*\0\xF0\xFF\xFF\x0F", 8), false},  // IFD0 far past the end
        {"late.png", QByteArray("\x89PNG\r\n\x1A\n", 8), true},
    };
    constexpr qint64 size = 40 << 20;
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.write(c.name, c.start);
        ASSERT_TRUE(QFile::resize(path, size));
        const qint64 before = bytesReadSoFar();
        ASSERT_GE(before, 0);
        EXPECT_FALSE(ImageMetadata::open(path));
        const qint64 read = bytesReadSoFar() - before;
        if (c.readWhole) EXPECT_GE(read, size);
        else EXPECT_LT(read, 2 << 20);
    }
}
