// The card is read ahead of the copies: the next file while the one before is checked, never
// more than the bound at a time, and its bytes never stand for a retry or for a file changed
// since it was read.
#include "import/CardReadAhead.h"
#include "import/CardScanner.h"
#include "import/ImportEngine.h"
#include "import/ImportPlanner.h"
#include "FaultyImportFiles.h"
#include "ImportFixtures.h"
#include <QFile>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {
using Call = FaultyImportFiles::Call;

// Waits up to five seconds for `condition`.
bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QThread::msleep(5);
    }
    return true;
}

struct ReadAhead : ::testing::Test {
    TestFolder dir;
    ImportSource source{dir.file("card"), "EOS_DIGITAL", true, QString("CARD-1")};
    FaultyImportFiles files;

    void SetUp() override {
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0001.CR3", 5000000, 1, 1795000007);  // two chunks
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0002.JPG", 120000, 2, 1795000014);
        writeFile(dir, "card/DCIM/100EOSR5/KT1_0003.CR3", 300000, 3, 1795000021);
    }
    ImportPlan plan() const {
        return ImportPlanner::plan(source, CardScanner::scan(source), "Job", {dir.file("main"), dir.file("b")});
    }
    QString card(const QString& name) const { return dir.file("card/DCIM/100EOSR5/" + name); }
    QString copy(const ImportPlan& p, int target, const QString& name) const {
        return p.targets[std::size_t(target)].folder + "/" + name;
    }
    // Reads of the card file, by the reader and by the copy: the last one of a file read to
    // its end finds nothing more.
    int cardReads(const QString& name) const { return files.count(Call::readAt, name); }
};
}  // namespace

TEST_F(ReadAhead, TheNextFileIsReadWhileTheCopiesOfTheOneBeforeAreChecked) {
    const ImportPlan p = plan();
    ImportEngine engine(p, {}, files);
    bool readWhileChecking = false;
    engine.hooks.afterWrite = [&](int i, const QString&, int) {
        // The copies of the first file are flushed and not yet read back: the card has work.
        if (i == 0) readWhileChecking = readWhileChecking || eventually([&] { return cardReads("KT1_0002.JPG") > 0; });
    };
    const auto r = engine.run([](const ImportEngine::Event&) {});
    EXPECT_TRUE(readWhileChecking);
    EXPECT_EQ(r.copied, (std::vector<int>{0, 1, 2}));
    for (int i : r.copied)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(readAll(copy(p, k, p.files[std::size_t(i)].name())), readAll(p.files[std::size_t(i)].path));
}

TEST_F(ReadAhead, ARetryAndAFileChangedSinceItWasReadAheadReadTheCardAgain) {
    const ImportPlan p = plan();
    const QByteArray newer = seeded(120000, 99), newest = seeded(300000, 98);
    // Same size and modification date, other bytes: only the file's change time tells.
    const auto rewrite = [](const QString& path, const QByteArray& bytes, double modified) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(bytes);
        f.close();
        setModified(path, modified);
    };
    ImportEngine engine(p, {}, files);
    engine.hooks.beforeRead = [&](int i, const SourceFile& f) {
        // Once the reader has read the file (one chunk, read in well under a tenth of a second).
        if (i == 1 && eventually([&] { return cardReads("KT1_0002.JPG") >= 1; })) {
            QThread::msleep(100);
            rewrite(f.path, newer, f.modified);
        }
    };
    engine.hooks.afterWrite = [&](int i, const QString& temp, int attempt) {
        // The first copy is damaged and the card's file changed before the retry.
        if (i != 2 || attempt != 1 || !temp.contains("/b/")) return;
        QFile damaged(temp);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        const char first = damaged.read(1).at(0);
        damaged.seek(0);
        damaged.write(QByteArray(1, char(~first)));
        damaged.close();
        rewrite(p.files[2].path, newest, p.files[2].modified);
    };
    const auto r = engine.run([](const ImportEngine::Event&) {});
    EXPECT_EQ(r.copied, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.retried, 1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(readAll(copy(p, k, "KT1_0002.JPG")), newer);
        EXPECT_EQ(readAll(copy(p, k, "KT1_0003.CR3")), newest);
    }
}

TEST_F(ReadAhead, AReadThatFailsAheadIsMadeAgainByTheCopy) {
    files.faults = {{Call::readAt, EIO, "KT1_0002", 0, 1}};
    const ImportPlan p = plan();
    ImportEngine engine(p, {}, files);
    const auto r = engine.run([](const ImportEngine::Event&) {});
    EXPECT_EQ(r.copied, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.retried, 0);  // no attempt at the file failed
    EXPECT_EQ(readAll(copy(p, 1, "KT1_0002.JPG")), readAll(card("KT1_0002.JPG")));
}

TEST_F(ReadAhead, HoldsNoMoreThanItsBoundAndStreamsALargerFile) {
    const std::size_t chunk = 4096;
    const QByteArray bytes = seeded(10 * chunk + 100, 7);
    const QString path = dir.write("card/DCIM/100EOSR5/MVI_0001.MP4", bytes);
    CardReadAhead ahead({{5, path}}, files, chunk, 3 * chunk);
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
    ASSERT_TRUE(ahead.begin(5, fd));
    ASSERT_TRUE(eventually([&] { return cardReads("MVI_0001") == 3; }));
    QThread::msleep(100);
    EXPECT_EQ(cardReads("MVI_0001"), 3);  // the bound is full until a chunk is taken
    QByteArray streamed;
    while (const auto c = ahead.next(5)) streamed.append(static_cast<const char*>(c.data()), qsizetype(c.size()));
    EXPECT_EQ(streamed, bytes);
    ::close(fd);
}
