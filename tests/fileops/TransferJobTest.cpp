// A copy or move run as a job: progress and the result on the main thread, stopping after
// the file in hand, and tags written a moment earlier travelling with their photos.
#include "fileops/TransferJob.h"
#include "library/XmpStore.h"
#include "platform/Queues.h"
#include "TestFolder.h"
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>

namespace {
// The real file system, except that the first write waits until the test lets it go: a
// copy is held in hand at a moment the test chooses.
class GatedFileSystem : public FileSystem {
public:
    int write(int fd, const void* data, std::size_t size) override {
        std::unique_lock lock(m_);
        reached_ = true;
        reachedCv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
        lock.unlock();
        return FileSystem::write(fd, data, size);
    }
    bool waitUntilReached() {
        std::unique_lock lock(m_);
        return reachedCv_.wait_for(lock, std::chrono::seconds(5), [this] { return reached_; });
    }
    void release() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_, reachedCv_;
    bool open_ = false, reached_ = false;
};

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
}  // namespace

TEST(TransferJob, ReportsEveryFileThenTheResult) {
    TestFolder dir;
    const QString dst = dir.mkdir("dst");
    const QStringList photos{dir.write("src/A.CR3", "raw a"), dir.write("src/B.jpg", "jpeg b")};
    dir.write("src/A.JPG", "jpeg a");
    TransferJob job({photos, dst, false, true});
    QSignalSpy progress(&job, &TransferJob::progressed);
    QSignalSpy finished(&job, &TransferJob::finished);
    job.start();
    EXPECT_TRUE(job.isRunning());
    EXPECT_EQ(TransferJob::running(), QList<TransferJob*>{&job});
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(job.isRunning());
    EXPECT_TRUE(TransferJob::running().isEmpty());
    ASSERT_EQ(progress.size(), 3);
    EXPECT_EQ(progress[0], QVariantList({1, 3, QString("A.CR3")}));
    EXPECT_EQ(progress[2], QVariantList({3, 3, QString("B.jpg")}));
    const auto result = finished[0][0].value<TransferResult>();
    EXPECT_EQ(result.done, 3);
    EXPECT_EQ(result.verified, 3);
    EXPECT_EQ(entries(dst), QStringList({"A.CR3", "A.JPG", "B.jpg"}));
}

TEST(TransferJob, StopsAfterTheFileInHandAndLeavesNoPartialFile) {
    TestFolder dir;
    const QString dst = dir.mkdir("dst");
    const QStringList photos{dir.write("src/A.jpg", QByteArray(3 << 20, 'a')), dir.write("src/B.jpg", "b"),
                             dir.write("src/C.jpg", "c")};
    GatedFileSystem fs;
    TransferJob job({photos, dst, false, true});
    QSignalSpy finished(&job, &TransferJob::finished);
    job.start(fs);
    ASSERT_TRUE(fs.waitUntilReached());
    job.stop();
    // Nothing under a real name while the copy is in hand, only its hidden temporary file.
    for (const QString& name : entries(dst)) EXPECT_TRUE(name.startsWith(u'.')) << name.toStdString();
    fs.release();
    ASSERT_TRUE(finished.wait(10000));
    const auto result = finished[0][0].value<TransferResult>();
    EXPECT_EQ(result.done, 1);
    EXPECT_EQ(entries(dst), QStringList{"A.jpg"});
    EXPECT_EQ(readAll(dst + "/A.jpg"), QByteArray(3 << 20, 'a'));
}

TEST(TransferJob, AJobLetGoWhileRunningStopsAndReportsNothing) {
    TestFolder dir;
    const QString dst = dir.mkdir("dst");
    const QStringList photos{dir.write("src/A.jpg", "a"), dir.write("src/B.jpg", "b")};
    GatedFileSystem fs;
    bool reported = false;
    {
        TransferJob job({photos, dst, false, false});
        QObject::connect(&job, &TransferJob::finished, [&reported] { reported = true; });
        job.start(fs);
        ASSERT_TRUE(fs.waitUntilReached());
    }
    EXPECT_TRUE(TransferJob::running().isEmpty());
    fs.release();
    userInitiatedPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
    // The photo in hand was copied whole; the next one was not begun.
    EXPECT_EQ(entries(dst), QStringList{"A.jpg"});
}

TEST(TransferJob, TagsGivenJustBeforeAMoveTravelWithTheirPhotos) {
    TestFolder dir;
    const QString dst = dir.mkdir("dst");
    QStringList photos;
    for (int i = 0; i < 40; ++i) photos << dir.write(QStringLiteral("src/P%1.jpg").arg(i), "jpeg");
    // Queued one after another on the sidecar queue, and the move asked for at once.
    for (const QString& p : photos) XmpStore::writeAsync(3, p);
    TransferJob job({photos, dst, true, false});
    QSignalSpy finished(&job, &TransferJob::finished);
    job.start();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(entries(dir.file("src")).isEmpty()) << entries(dir.file("src")).join(' ').toStdString();
    for (int i = 0; i < 40; ++i) {
        const QByteArray sidecar = readAll(dst + QStringLiteral("/P%1.xmp").arg(i));
        EXPECT_TRUE(sidecar.contains("ColorClass=\"3\"")) << i;
    }
}
