/*
 * Exercises the cache keys, the LRU cache and the image pipeline with a fake decoder in place of
 * real decoding. The fake's call count and start order show what the pipeline really ran and what
 * it merged, cancelled or took from a cache. Gated tests first fill the worker threads with
 * blocked decodes, then queue or cancel requests while nothing can move, and release permits at
 * the end. Answers from the workers arrive through the event loop of the test's thread, so a test
 * has to pump events before it looks at them.
 */
#include "imaging/ImagePipeline.h"
#include "imaging/ThumbKey.h"
#include "library/Storage.h"
#include "TestFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

// A decoder that counts its calls, notes their order and, when gated, waits for a permit.
struct FakeDecoder {
    // Atomic because worker threads raise it while the test thread polls it.
    std::atomic<int> calls{0};
    std::mutex lock;
    std::vector<QString> started;
    // A plain bool, so it must be set before a pipeline can start any worker; Rig does this in its
    // constructor.
    bool gated = false;
    // Starts with no permits, so a gated decode blocks until the test releases one.
    QSemaphore permits;

    // The returned function holds a bare pointer to this object, so the decoder must outlive the
    // pipelines that use it.
    ImagePipeline::Decode function() {
        return [this](const QString& path, MediaKind, std::optional<int>, std::optional<int> max) {
            {
                // The name goes in before the count rises and before the gate. The count therefore
                // means decodes started, not finished, and a test that has seen it rise will also
                // find the name in the list.
                std::lock_guard guard(lock);
                started.push_back(QFileInfo(path).fileName());
            }
            ++calls;
            if (gated) permits.acquire();
            DecodedImage out;
            out.milliseconds = 7;
            // A path ending in .bad stands for a failed decode: the image is null but the 7 ms are
            // still reported.
            if (path.endsWith(".bad")) return out;
            // The width equals the requested maximum, so a test can tell which size was decoded:
            // 448 gives 448 x 298, and no maximum gives a width of 4000.
            const int side = max.value_or(4000);
            out.image = QImage(side, side * 2 / 3, QImage::Format_RGB32);
            out.image.fill(Qt::red);
            return out;
        };
    }
    std::vector<QString> order() {
        // Returns a copy made under the lock, since workers may still be adding names.
        std::lock_guard guard(lock);
        return started;
    }
};

// Polls while pumping the event loop, because answers posted to this thread would otherwise not be
// delivered. The predicate is asked once more at the end, so the result is right even when it
// turns true just as the time runs out.
template <typename Pred>
bool waitFor(Pred pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return pred();
}

PhotoRef photo(const QString& name, double modified = 100.5, qint64 size = 1000) {
    return makePhoto("/photos/" + name, MediaKind::jpeg, size, modified);
}

// Member order matters: the pipeline is built after the cache folder and the decoder it uses, and
// goes before them.
struct Rig {
    TestFolder cache;
    FakeDecoder decoder;
    std::unique_ptr<ImagePipeline> pipeline;
    explicit Rig(bool gated = false) {
        decoder.gated = gated;
        pipeline = std::make_unique<ImagePipeline>(decoder.function(), cache.path());
    }
    ~Rig() {
        // Frees decodes still waiting at the gate, even when a failed assertion left the test
        // early; otherwise their workers would stay blocked while the pipeline is torn down.
        decoder.permits.release(1000);
        pipeline.reset();
    }
};

}  // namespace

TEST(ThumbKey, ShortestDecimalAndDiskKey) {
    // The text is the shortest that reads back as the same double. Whole numbers keep ".0", and
    // the exponent form takes over below 0.0001 and from 1e16 up, with at least two exponent
    // digits. 9999999999999998 is the last double before that upper border.
    const std::pair<double, const char*> cases[] = {
        {12, "12.0"},          {12.25, "12.25"},        {0, "0.0"},
        {0.1, "0.1"},          {0.0001, "0.0001"},      {0.00001, "1e-05"},
        {1e16, "1e+16"},       {1.5e17, "1.5e+17"},     {9999999999999998, "9999999999999998.0"},
        {-12.5, "-12.5"},      {1700000000.123456, "1700000000.123456"},
        {1e100, "1e+100"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(ThumbKey::shortestDecimal(value), text);
    EXPECT_EQ(ThumbKey::diskKeyText("/p/a b.jpg", 12.25, 1000), "/p/a b.jpg|12.25|1000|448");
    // The name on disk is a hash of the key text, so any change in how a number is written would
    // change the names and leave existing cache files unfound.
    EXPECT_EQ(ThumbKey::diskName("/p/a.jpg", 12, 5), fnv1a("/p/a.jpg|12.0|5|448"));
}

TEST(LRU, EvictsLeastRecentlyUsed) {
    LRU<QString, int> lru(16);
    for (int i = 0; i < 16; ++i) lru.set(QString::number(i), i);
    EXPECT_EQ(lru.get("0"), 0);  // now the most recent
    lru.set("16", 16);           // the 17th evicts "1", not "0"
    EXPECT_TRUE(lru.contains("0"));
    EXPECT_FALSE(lru.contains("1"));
    lru.set("2", 22);  // setting an existing key refreshes it without growing
    // Key 2 has just moved to the recent end, which leaves 3 as the oldest, so 3 is the one to go.
    lru.set("17", 17);
    EXPECT_TRUE(lru.contains("2"));
    EXPECT_FALSE(lru.contains("3"));
    EXPECT_EQ(lru.size(), 16);
    EXPECT_EQ(lru.get("missing"), std::nullopt);

    // With a cost limit the oldest go until the rest fit; the newest stays even alone.
    LRU<QString, int> costly(3, 100, [](const int& v) { return int64_t(v); });
    costly.set("a", 40);
    costly.set("b", 40);
    // Three entries are within the count limit of 3, so it is the cost limit of 100 that evicts
    // here.
    costly.set("c", 40);  // 120: "a" goes
    EXPECT_FALSE(costly.contains("a"));
    EXPECT_EQ(costly.totalCost(), 80);
    // The total would be 980, so "b" and "c" go. "huge" is above the limit by itself but stays, so
    // an entry just set can be read back.
    costly.set("huge", 900);
    EXPECT_EQ(costly.size(), 1);
    EXPECT_TRUE(costly.contains("huge"));
}

TEST(ImagePipeline, MergedThumbnailRequestsShareOneDecode) {
    // The gate holds the first decode open, so the second request surely arrives while it is still
    // unfinished.
    Rig rig(true);
    const auto p = photo("a.jpg");
    std::vector<std::pair<int, QImage>> got;
    rig.pipeline->thumbnail(p, QueuePriority::normal, [&](const QImage& i) { got.push_back({1, i}); });
    rig.pipeline->thumbnail(p, QueuePriority::high, [&](const QImage& i) { got.push_back({2, i}); });
    rig.decoder.permits.release(10);
    ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(rig.decoder.calls, 1);
    // The answers come in the order of the requests, although the second one had the higher
    // priority.
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[1].first, 2);
    EXPECT_EQ(got[0].second.width(), 448);
    EXPECT_EQ(got[0].second, got[1].second);

    // Now in memory: handed over before the call returns, without a decode.
    bool at_once = false;
    rig.pipeline->thumbnail(p, QueuePriority::normal, [&](const QImage& i) { at_once = !i.isNull(); });
    EXPECT_TRUE(at_once);
    EXPECT_EQ(rig.decoder.calls, 1);
}

TEST(ImagePipeline, ThumbnailsComeFromDiskAcrossLaunchesAndPerFileVersion) {
    TestFolder cache;
    FakeDecoder decoder;
    const auto p = photo("a.jpg", 100.5, 1000);
    {
        // The inner scope destroys this pipeline and its memory cache, so the next one can find
        // the thumbnail on disk only.
        ImagePipeline first(decoder.function(), cache.path());
        QImage got;
        first.thumbnail(p, QueuePriority::normal, [&](const QImage& i) { got = i; });
        ASSERT_TRUE(waitFor([&] { return !got.isNull(); }));
    }
    const QString name = ThumbKey::diskName(p->path, p->modified, p->fileSize) + ".jpg";
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files), QStringList{name});
    {
        ImagePipeline second(decoder.function(), cache.path());
        QImage got;
        second.thumbnail(p, QueuePriority::normal, [&](const QImage& i) { got = i; });
        ASSERT_TRUE(waitFor([&] { return !got.isNull(); }));
        EXPECT_EQ(decoder.calls, 1);  // read back from disk
        EXPECT_EQ(got.width(), 448);
        EXPECT_EQ(got.format(), QImage::Format_RGB32);
        const QColor middle = got.pixelColor(224, 150);
        // The cached file is a JPEG, which is lossy, so the red is compared with a tolerance.
        EXPECT_GE(middle.red(), 240);
        EXPECT_LE(std::max(middle.green(), middle.blue()), 15);

        // The file changed: a new decode, a new disk file, the old one kept.
        const auto edited = photo("a.jpg", 100.75, 1000);
        QImage again;
        // The modification time is part of the key. 100.75 instead of 100.5 misses both in memory
        // and on disk, though path and size are the same.
        second.thumbnail(edited, QueuePriority::normal, [&](const QImage& i) { again = i; });
        ASSERT_TRUE(waitFor([&] { return !again.isNull(); }));
        EXPECT_EQ(decoder.calls, 2);
        EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 2);
    }
    // A damaged cache file is made again, never shown.
    {
        QFile damaged(cache.path() + '/' + name);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes begin like a JPEG, so a look at the first bytes would not be enough to reject
        // the file; the failure shows in decoding it.
        damaged.write(QByteArray("\xff\xd8\xff\xe0 not the rest of a JPEG"));
        damaged.close();
        // A new pipeline has an empty memory cache and must turn to the damaged file.
        ImagePipeline third(decoder.function(), cache.path());
        QImage got;
        third.thumbnail(p, QueuePriority::normal, [&](const QImage& i) { got = i; });
        ASSERT_TRUE(waitFor([&] { return !got.isNull(); }));
        EXPECT_EQ(decoder.calls, 3);
        EXPECT_EQ(got.width(), 448);
    }
}

TEST(ImagePipeline, FailedThumbnailIsNoneAndTriedAgain) {
    Rig rig;
    const auto bad = makePhoto("/photos/x.bad", MediaKind::jpeg, 1, 1);
    int answers = 0;
    for (int round = 1; round <= 2; ++round) {
        rig.pipeline->thumbnail(bad, QueuePriority::normal, [&](const QImage& i) {
            EXPECT_TRUE(i.isNull());
            ++answers;
        });
        // Waiting for the answer before the next round keeps the two requests from merging, so the
        // count of 2 below proves that a failure is not remembered.
        ASSERT_TRUE(waitFor([&] { return answers == round; }));
    }
    EXPECT_EQ(rig.decoder.calls, 2);
    EXPECT_TRUE(QDir(rig.cache.path()).entryList(QDir::Files).isEmpty());
}

TEST(ImagePipeline, CancelledThumbnailsAreNeverAnswered) {
    Rig rig(true);
    // With 4 threads, for example, 7 requests are made: 4 block in the decoder and 3 stay queued,
    // so the cancel meets both kinds.
    const int count = ImagePipeline::thumbThreads() + 3;  // some run, some wait
    int answered = 0;
    for (int i = 0; i < count; ++i)
        rig.pipeline->thumbnail(photo(QString("%1.jpg").arg(i)), QueuePriority::normal,
                                [&](const QImage&) { ++answered; });
    ASSERT_TRUE(waitFor([&] { return rig.decoder.calls == ImagePipeline::thumbThreads(); }));
    rig.pipeline->cancelThumbnails();
    rig.decoder.permits.release(100);
    // The workers must be done and the events pumped before the zero means anything; an answer
    // still on its way would otherwise be missed.
    rig.pipeline->waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(rig.decoder.calls, ImagePipeline::thumbThreads());  // queued ones never ran

    // A new request for a cancelled file starts a new operation.
    QImage got;
    // Permits are left over from the release above, so this decode does not block.
    rig.pipeline->thumbnail(photo(QString("%1.jpg").arg(count - 1)), QueuePriority::normal,
                            [&](const QImage& i) { got = i; });
    ASSERT_TRUE(waitFor([&] { return !got.isNull(); }));
}

TEST(ImagePipeline, ARequesterCancelsOnlyItsOwnThumbnails) {
    Rig rig(true);
    QObject first, second;
    // On the heap, so that the test can destroy this requester while its answer is pending.
    auto* gone = new QObject;
    for (int i = 0; i < ImagePipeline::thumbThreads(); ++i)  // every thread busy: the rest wait
        rig.pipeline->thumbnail(photo(QString("busy%1.jpg").arg(i)), QueuePriority::high, {}, &first);
    ASSERT_TRUE(waitFor([&] { return rig.decoder.calls == ImagePipeline::thumbThreads(); }));
    std::vector<QString> answered;
    auto note = [&](const char* who) { return [&answered, who](const QImage&) { answered.push_back(who); }; };
    rig.pipeline->thumbnail(photo("mine.jpg"), QueuePriority::normal, note("first mine"), &first);
    rig.pipeline->thumbnail(photo("theirs.jpg"), QueuePriority::normal, note("second theirs"), &second);
    rig.pipeline->thumbnail(photo("shared.jpg"), QueuePriority::normal, note("first shared"), &first);
    // The same file for two requesters makes one operation with two answers. Cancelling for one
    // removes its answer, while the decode goes on for the other.
    rig.pipeline->thumbnail(photo("shared.jpg"), QueuePriority::normal, note("second shared"), &second);
    rig.pipeline->thumbnail(photo("late.jpg"), QueuePriority::normal, note("gone late"), gone);

    rig.pipeline->cancelThumbnails(&second);  // another tab opens a folder
    rig.decoder.permits.release(100);
    rig.pipeline->waitForIdle();
    // The place of this line matters: after waitForIdle the decode has finished, and before
    // processEvents its answer has not been delivered.
    delete gone;  // its answer is on its way to the main thread: it must not arrive
    QCoreApplication::processEvents();
    // Several workers finish in no fixed order, so the names are sorted before the comparison.
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<QString>{"first mine", "first shared"}));
    const auto started = rig.decoder.order();
    EXPECT_EQ(std::count(started.begin(), started.end(), "theirs.jpg"), 0);  // never decoded
    EXPECT_EQ(std::count(started.begin(), started.end(), "shared.jpg"), 1);
}

TEST(ImagePipeline, PreviewPriorityIsRaisedNeverLowered) {
    Rig rig(true);
    // Busy workers keep the requests below in the queue, where their priority can still change.
    for (int i = 0; i < ImagePipeline::previewThreads; ++i)
        rig.pipeline->preview(photo(QString("busy%1.jpg").arg(i)), 1600, QueuePriority::normal, {});
    ASSERT_TRUE(waitFor([&] { return rig.decoder.calls == ImagePipeline::previewThreads; }));
    rig.pipeline->preview(photo("a.jpg"), 1600, QueuePriority::low, {});
    rig.pipeline->preview(photo("b.jpg"), 1600, QueuePriority::normal, {});
    rig.pipeline->preview(photo("c.jpg"), 1600, QueuePriority::low, {});
    rig.pipeline->preview(photo("a.jpg"), 1600, QueuePriority::high, {});    // raised
    rig.pipeline->preview(photo("b.jpg"), 1600, QueuePriority::veryLow, {});  // kept
    // Free one worker at a time, so each picks the best waiting operation.
    for (int i = 0; i < 3; ++i) {
        // One permit ends one decode, and the freed worker takes the next operation and blocks in
        // it. Waiting for the count to rise before the next permit makes the start order certain.
        rig.decoder.permits.release(1);
        ASSERT_TRUE(waitFor([&] { return rig.decoder.calls == ImagePipeline::previewThreads + i + 1; }));
    }
    rig.decoder.permits.release(100);
    const auto order = rig.decoder.order();
    // The blocked decodes started first, so the last three names are the queued ones: a at high, b
    // still at normal, c at low.
    EXPECT_EQ(std::vector<QString>(order.end() - 3, order.end()),
              (std::vector<QString>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST(ImagePipeline, CancelPreviewsDropsQueuedKeepsRunning) {
    Rig rig(true);
    std::vector<QString> answered;
    auto note = [&](const QString& name) {
        return [&answered, name](const QImage&, double) { answered.push_back(name); };
    };
    for (int i = 0; i < ImagePipeline::previewThreads; ++i)
        rig.pipeline->preview(photo(QString("run%1.jpg").arg(i)), 1600, QueuePriority::normal,
                              note(QString("run%1.jpg").arg(i)));
    ASSERT_TRUE(waitFor([&] { return rig.decoder.calls == ImagePipeline::previewThreads; }));
    rig.pipeline->preview(photo("queued.jpg"), 1600, QueuePriority::normal, note("queued.jpg"));
    rig.pipeline->preview(photo("kept.jpg"), 1600, QueuePriority::normal, note("kept.jpg"));
    // The argument lists the paths to keep; other previews still in the queue are dropped.
    rig.pipeline->cancelPreviews({"/photos/kept.jpg"});
    rig.decoder.permits.release(100);
    // Five is the running previews plus kept.jpg, which fits four preview threads; the number must
    // follow if previewThreads changes.
    ASSERT_TRUE(waitFor([&] { return answered.size() == 5; }));
    rig.pipeline->waitForIdle();
    // Pumps once more, so that a late answer for queued.jpg would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(answered.size(), 5u);
    EXPECT_EQ(std::count(answered.begin(), answered.end(), "queued.jpg"), 0);
    EXPECT_EQ(std::count(answered.begin(), answered.end(), "kept.jpg"), 1);
}

TEST(ImagePipeline, PreviewCacheServesAnySizeAndPrefetchFillsIt) {
    Rig rig;
    const auto p = photo("a.jpg");
    rig.pipeline->preview(p, 1600, QueuePriority::normal, {});  // prefetch, no completion
    ASSERT_TRUE(waitFor([&] { return !rig.pipeline->cachedPreview(*p).isNull(); }));
    QImage got;
    // Starts at -1 so that the 0 reported for a cached image can be told from no answer.
    double ms = -1;
    rig.pipeline->preview(p, 3400, QueuePriority::normal, [&](const QImage& i, double t) {
        got = i;
        ms = t;
    });
    EXPECT_TRUE(got.isNull());  // delivered on the main queue, not at once
    ASSERT_TRUE(waitFor([&] { return !got.isNull(); }));
    // The cached 1600 wide image answers a request for 3400 without a new decode, so callers may
    // receive less than they asked for.
    EXPECT_EQ(got.width(), 1600);
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(rig.decoder.calls, 1);
    // Another version of the file is not served from the cache.
    EXPECT_TRUE(rig.pipeline->cachedPreview(*photo("a.jpg", 101)).isNull());
}

TEST(ImagePipeline, FullImagesKeepThreeAndReportFailures) {
    Rig rig;
    // Waits for the answer before returning, so the requests run strictly one after another and
    // the eviction order is known. A timeout is recorded as a failure and returns a null image.
    auto fetch = [&](const PhotoRef& p) {
        std::optional<std::pair<QImage, double>> got;
        rig.pipeline->full(p, [&](const QImage& i, double ms) { got = {i, ms}; });
        EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
        return got.value_or(std::pair<QImage, double>{});
    };
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) fetch(photo(name));
    EXPECT_EQ(rig.decoder.calls, 4);
    EXPECT_EQ(fetch(photo("4.jpg")).second, 0);  // cached
    EXPECT_EQ(rig.decoder.calls, 4);
    // A width of 4000 shows that the decoder was called without a size limit.
    EXPECT_EQ(fetch(photo("1.jpg")).first.width(), 4000);  // evicted by the fourth
    EXPECT_EQ(rig.decoder.calls, 5);

    // A failure is still answered, with a null image, so the caller is not left waiting.
    const auto bad = fetch(makePhoto("/photos/x.bad", MediaKind::jpeg, 1, 1));
    EXPECT_TRUE(bad.first.isNull());
    EXPECT_EQ(bad.second, 7);  // the decode's elapsed time
}
