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
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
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

// The real file system, except that reads of the card files whose path holds `hangOn` wait
// until the test lets them go, as reads of a failing card that retries a sector do.
struct HangingCard : ImportFiles {
    explicit HangingCard(QString hangOn) : hangOn(std::move(hangOn)) {}
    const QString hangOn;

    int openCard(const QString& path, int& fd) override {
        const int rc = ImportFiles::openCard(path, fd);
        std::lock_guard<std::mutex> guard(lock);
        if (rc == 0 && path.contains(hangOn)) hanging.insert(fd);
        return rc;
    }
    int readAt(int fd, void* buffer, std::size_t size, std::int64_t offset, std::size_t& got) override {
        {
            std::unique_lock<std::mutex> l(lock);
            if (hanging.count(fd)) {
                hung = true;
                changed.notify_all();
                changed.wait(l, [&] { return released; });
            }
        }
        return ImportFiles::readAt(fd, buffer, size, offset, got);
    }
    int close(int fd) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            hanging.erase(fd);
        }
        return ImportFiles::close(fd);
    }
    bool waitUntilHung() {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(10), [&] { return hung; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> guard(lock);
            released = true;
        }
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::set<int> hanging;
    bool hung = false, released = false;
};

struct ReadAhead : ::testing::Test {
    TestFolder dir;
    ImportSource source{dir.file("card"), "EOS_DIGITAL", true, QString("CARD-1")};
    std::shared_ptr<FaultyImportFiles> files = std::make_shared<FaultyImportFiles>();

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
    int cardReads(const QString& name) const { return files->count(Call::readAt, name); }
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
    files->faults = {{Call::readAt, EIO, "KT1_0002", 0, 1}};
    const ImportPlan p = plan();
    ImportEngine engine(p, {}, files);
    const auto r = engine.run([](const ImportEngine::Event&) {});
    EXPECT_EQ(r.copied, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.retried, 0);  // no attempt at the file failed
    EXPECT_EQ(readAll(copy(p, 1, "KT1_0002.JPG")), readAll(card("KT1_0002.JPG")));
}

// A stop after the first file ends the import after that file, while the reader hangs in a read
// of the third: the reader is left to finish that read on its own.
TEST_F(ReadAhead, AStopIsNotHeldUpByAReadOfALaterFileThatHangs) {
    const ImportPlan p = plan();
    const auto hanging = std::make_shared<HangingCard>("KT1_0003");
    ImportEngine engine(p, {}, hanging);
    engine.hooks.beforeRead = [&](int i, const SourceFile&) {
        if (i != 0) return;
        EXPECT_TRUE(hanging->waitUntilHung());
        engine.requestStop();
    };
    auto running = std::async(std::launch::async, [&] { return engine.run([](const ImportEngine::Event&) {}); });
    const bool ended = running.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    hanging->release();
    EXPECT_TRUE(ended) << "the stop waited for the hanging read";
    const auto r = running.get();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.copied, std::vector<int>{0});
    EXPECT_EQ(readAll(copy(p, 1, "KT1_0001.CR3")), readAll(card("KT1_0001.CR3")));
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
