#pragma once
#include "imaging/Decoder.h"
#include "imaging/LRU.h"
#include "library/PhotoItem.h"
#include <QCache>
#include <QCoreApplication>
#include <QPointer>
#include <QImage>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// Queue priorities of pipeline requests: waiting work starts highest first.
namespace QueuePriority {
constexpr int veryLow = -8;
constexpr int low = -4;
constexpr int normal = 0;
constexpr int high = 4;
constexpr int veryHigh = 8;
}  // namespace QueuePriority


// The process-wide service that hands images to the interface: thumbnails (memory cache,
// disk cache, else decoded), screen previews and full-resolution images, decoded on two
// pools by priority. Requests for one file share one decode, work not yet started can be
// dropped, and results arrive on the main thread as QImage (a thumbnail already in memory
// is handed over at once, on the calling thread), each for the object that asked: when it
// has gone by then, its answer is dropped. Memory caches are keyed by path, modification
// time and size, so an edited file never shows an old picture. Every decode takes its
// pixels from the decoder's budget (PixelBudget), so however many threads run, the pixels
// in flight stay bounded: large scans decode one at a time beside small photos. Requests
// are made on the main thread.
class ImagePipeline {
public:
    // A null image means none could be made.
    using ThumbnailDone = std::function<void(const QImage& image)>;
    using PreviewDone = std::function<void(const QImage& image, double milliseconds)>;
    using Decode = std::function<DecodedImage(const QString& path, MediaKind kind,
                                              std::optional<int> orientation,
                                              std::optional<int> maxPixel)>;

    static ImagePipeline& shared();
    // Tests give their own decoder and disk-cache folder.
    explicit ImagePipeline(Decode decode = defaultDecode(), QString diskDir = QString());
    ~ImagePipeline();  // drops queued work, waits for running work
    ImagePipeline(const ImagePipeline&) = delete;
    ImagePipeline& operator=(const ImagePipeline&) = delete;

    static constexpr int thumbPixels = 448;
    static constexpr qint64 thumbCacheBytes = 734003200;  // 700 MiB of decoded pixels
    static constexpr int previewCapacity = 16;
    static constexpr int fullCapacity = 3;
    // Full-resolution images kept beyond the one shown are limited by their bytes too: three
    // scans of 15000 x 15000 would hold 2.7 GB.
    static constexpr qint64 fullCacheBytes = qint64(1) << 30;
    static constexpr int previewThreads = 4;
    static int thumbThreads();  // max(processors - 1, 2)

    // `requester` receives the answer and can cancel its own requests; none means the
    // application, whose requests only cancelThumbnails() drops.
    void thumbnail(const PhotoRef& photo, int priority, ThumbnailDone done, QObject* requester = nullptr);
    // `done` may be empty: a prefetch that only fills the cache.
    void preview(const PhotoRef& photo, int maxPixel, int priority, PreviewDone done,
                 QObject* receiver = nullptr);
    // Drops queued previews of every path not in `keeping`; running ones finish.
    void cancelPreviews(const QSet<QString>& keeping);
    void full(const PhotoRef& photo, PreviewDone done, QObject* receiver = nullptr);
    // Drops every thumbnail request of every requester; completions are never called and
    // work not yet started never runs.
    void cancelThumbnails();
    // The same for one requester's requests only: a decode another requester still waits
    // for goes on.
    void cancelThumbnails(const QObject* requester);

    // What the full view can show at once, without a request.
    QImage cachedThumbnail(const PhotoItem& photo);
    QImage cachedPreview(const PhotoItem& photo);

    // The thumbnail disk cache, by file name stem (ThumbKey::diskName).
    QImage readDisk(const QString& name) const;
    void writeDisk(const QImage& image, const QString& name) const;
    QString diskDir() const { return diskDir_; }

    // Blocks until both pools are idle (tests and the benchmark).
    void waitForIdle();

    // The decoder the shared pipeline uses.
    static Decode defaultDecode();

private:
    class Operation;
    // One completion waiting for a decode, and whom it is for.
    template <typename Done>
    struct Waiter {
        QPointer<QObject> receiver;
        const QObject* requester = nullptr;
        Done done;
    };
    struct ThumbnailOp {
        Operation* operation = nullptr;
        std::vector<Waiter<ThumbnailDone>> waiters;
    };
    struct PreviewOp {
        QString path;
        Operation* operation = nullptr;
        int priority = 0;
        std::vector<Waiter<PreviewDone>> waiters;
    };
    static QPointer<QObject> receiverOf(QObject* receiver);
    template <typename Done>
    static Waiter<Done> waiter(QObject* receiver, Done done);

    void storeThumbnail(const QString& key, const QImage& image);

    Decode decode_;
    QString diskDir_;
    QThreadPool thumbPool_;
    QThreadPool previewPool_;

    std::mutex thumbCacheLock_;
    QCache<QString, QImage> thumbCache_;

    std::mutex lock_;  // guards everything below
    std::map<QString, ThumbnailOp> thumbOps_;
    std::map<QString, PreviewOp> previewOps_;
    LRU<QString, QImage> previews_{previewCapacity};
    LRU<QString, QImage> fulls_{fullCapacity, fullCacheBytes, [](const QImage& i) { return int64_t(i.sizeInBytes()); }};
};
