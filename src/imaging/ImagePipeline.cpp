#include "imaging/ImagePipeline.h"
#include "imaging/JpegImage.h"
#include "imaging/PixelBudget.h"
#include "imaging/ThumbKey.h"
#include "library/Storage.h"
#include "platform/Queues.h"
#include <QCoreApplication>
#include <QImageWriter>
#include <QRunnable>
#include <QSaveFile>
#include <algorithm>

// A unit of work on one of the pools. Owned by its pool once started (auto-delete); a
// caller that takes it back with tryTake owns it again.
class ImagePipeline::Operation : public QRunnable {
public:
    explicit Operation(std::function<void(Operation*)> body) : body_(std::move(body)) {
        setAutoDelete(true);
    }
    void run() override { body_(this); }

private:
    std::function<void(Operation*)> body_;
};

namespace {

std::optional<int> orientationOf(const PhotoItem& photo) {
    // Before metadata arrives the decoder reads the orientation from the file itself.
    if (!photo.metaLoaded) return std::nullopt;
    return photo.orientation;
}

QString keyOf(const PhotoItem& photo) {
    return ThumbKey::memoryKey(photo.path, photo.modified, photo.fileSize);
}

}  // namespace

ImagePipeline& ImagePipeline::shared() {
    static ImagePipeline* pipeline = [] {
        auto* p = new ImagePipeline;
        beforeApplicationEnds([p] {
            p->cancelThumbnails();
            p->cancelPreviews({});
            p->waitForIdle();
        });
        return p;
    }();
    return *pipeline;
}

// Answers for nobody in particular go to the application, which outlives every request.
QPointer<QObject> ImagePipeline::receiverOf(QObject* receiver) {
    return receiver ? receiver : QCoreApplication::instance();
}

template <typename Done>
ImagePipeline::Waiter<Done> ImagePipeline::waiter(QObject* receiver, Done done) {
    return {receiverOf(receiver), receiver, std::move(done)};
}

int ImagePipeline::thumbThreads() { return std::max(QThread::idealThreadCount() - 1, 2); }

ImagePipeline::ImagePipeline(Decode decode, QString diskDir)
    : decode_(std::move(decode)),
      diskDir_(diskDir.isEmpty() ? appCacheDirectory(QStringLiteral("thumbs")) : diskDir) {
    thumbCache_.setMaxCost(thumbCacheBytes);
    thumbPool_.setMaxThreadCount(thumbThreads());
    thumbPool_.setThreadPriority(QThread::NormalPriority);
    previewPool_.setMaxThreadCount(previewThreads);
    previewPool_.setThreadPriority(QThread::HighPriority);
}

ImagePipeline::~ImagePipeline() {
    thumbPool_.clear();
    previewPool_.clear();
    thumbPool_.waitForDone();
    previewPool_.waitForDone();
}

void ImagePipeline::waitForIdle() {
    thumbPool_.waitForDone();
    previewPool_.waitForDone();
}

void ImagePipeline::storeThumbnail(const QString& key, const QImage& image) {
    std::lock_guard guard(thumbCacheLock_);
    thumbCache_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

QImage ImagePipeline::cachedThumbnail(const PhotoItem& photo) {
    std::lock_guard guard(thumbCacheLock_);
    const QImage* image = thumbCache_.object(keyOf(photo));
    return image ? *image : QImage();
}

QImage ImagePipeline::cachedPreview(const PhotoItem& photo) {
    std::lock_guard guard(lock_);
    return previews_.get(keyOf(photo)).value_or(QImage());
}

void ImagePipeline::thumbnail(const PhotoRef& photo, int priority, ThumbnailDone done,
                              QObject* requester) {
    const QString key = keyOf(*photo);
    if (QImage cached = cachedThumbnail(*photo); !cached.isNull()) {
        if (done) done(cached);
        return;
    }
    std::lock_guard guard(lock_);
    auto it = thumbOps_.find(key);
    if (it != thumbOps_.end()) {
        // Already being made: one decode serves both, at the first request's priority.
        it->second.waiters.push_back(waiter(requester, std::move(done)));
        return;
    }
    const QString name = ThumbKey::diskName(photo->path, photo->modified, photo->fileSize);
    const QString path = photo->path;
    const MediaKind kind = photo->kind;
    const std::optional<int> orientation = orientationOf(*photo);

    auto* op = new Operation([this, key, name, path, kind, orientation](Operation* self) {
        QImage image = readDisk(name);
        if (image.isNull()) {
            image = decode_(path, kind, orientation, thumbPixels).image;
            if (!image.isNull()) writeDisk(image, name);
        }
        if (!image.isNull()) storeThumbnail(key, image);  // a failure is tried again later
        std::vector<Waiter<ThumbnailDone>> waiters;
        {
            std::lock_guard guard(lock_);
            auto it = thumbOps_.find(key);
            if (it != thumbOps_.end() && it->second.operation == self) {
                waiters = std::move(it->second.waiters);
                thumbOps_.erase(it);
            }
        }
        for (auto& w : waiters)
            if (w.done) postTo(w.receiver, [done = std::move(w.done), image] { done(image); });
    });
    ThumbnailOp& entry = thumbOps_[key];
    entry.operation = op;
    entry.waiters.push_back(waiter(requester, std::move(done)));
    thumbPool_.start(op, priority);
}

void ImagePipeline::cancelThumbnails() {
    std::lock_guard guard(lock_);
    thumbPool_.clear();  // the pool deletes what it had not started
    thumbOps_.clear();
}

void ImagePipeline::cancelThumbnails(const QObject* requester) {
    std::lock_guard guard(lock_);
    for (auto it = thumbOps_.begin(); it != thumbOps_.end();) {
        auto& waiters = it->second.waiters;
        std::erase_if(waiters, [requester](const auto& w) { return w.requester == requester; });
        // tryTake fails for an operation that has started: it fills the caches and finds
        // nobody waiting.
        if (waiters.empty() && thumbPool_.tryTake(it->second.operation)) {
            delete it->second.operation;
            it = thumbOps_.erase(it);
        } else {
            ++it;
        }
    }
}

void ImagePipeline::preview(const PhotoRef& photo, int maxPixel, int priority,
                            PreviewDone done, QObject* receiver) {
    const QString key = keyOf(*photo);
    std::unique_lock guard(lock_);
    // Keyed without the size asked for: a preview made for another size is returned as is.
    if (auto cached = previews_.get(key)) {
        guard.unlock();
        if (done) postTo(receiverOf(receiver), [done, image = *cached] { done(image, 0); });
        return;
    }
    auto it = previewOps_.find(key);
    if (it != previewOps_.end()) {
        PreviewOp& pending = it->second;
        if (done) pending.waiters.push_back(waiter(receiver, std::move(done)));
        // Raise a queued operation's priority, never lower it; a running one is left.
        if (pending.priority < priority && previewPool_.tryTake(pending.operation)) {
            pending.priority = priority;
            previewPool_.start(pending.operation, priority);
        }
        return;
    }
    const QString path = photo->path;
    const MediaKind kind = photo->kind;
    const std::optional<int> orientation = orientationOf(*photo);
    auto* op = new Operation([this, key, path, kind, orientation, maxPixel](Operation* self) {
        const PixelBudget::Urgent urgent;  // the full view waits for it
        const DecodedImage decoded = decode_(path, kind, orientation, maxPixel);
        std::vector<Waiter<PreviewDone>> waiters;
        {
            std::lock_guard guard(lock_);
            if (!decoded.image.isNull()) previews_.set(key, decoded.image);
            auto it = previewOps_.find(key);
            if (it != previewOps_.end() && it->second.operation == self) {
                waiters = std::move(it->second.waiters);
                previewOps_.erase(it);
            }
        }
        for (auto& w : waiters)
            postTo(w.receiver, [done = std::move(w.done), decoded] { done(decoded.image, decoded.milliseconds); });
    });
    PreviewOp& entry = previewOps_[key];
    entry.path = path;
    entry.operation = op;
    entry.priority = priority;
    if (done) entry.waiters.push_back(waiter(receiver, std::move(done)));
    previewPool_.start(op, priority);
}

void ImagePipeline::cancelPreviews(const QSet<QString>& keeping) {
    std::lock_guard guard(lock_);
    for (auto it = previewOps_.begin(); it != previewOps_.end();) {
        // tryTake fails for an operation that has started: it runs on and delivers.
        if (!keeping.contains(it->second.path) && previewPool_.tryTake(it->second.operation)) {
            delete it->second.operation;
            it = previewOps_.erase(it);
        } else {
            ++it;
        }
    }
}

void ImagePipeline::full(const PhotoRef& photo, PreviewDone done, QObject* receiver) {
    const QString key = keyOf(*photo);
    const QPointer<QObject> to = receiverOf(receiver);
    {
        std::lock_guard guard(lock_);
        if (auto cached = fulls_.get(key)) {
            postTo(to, [done, image = *cached] {
                if (done) done(image, 0);
            });
            return;
        }
    }
    const QString path = photo->path;
    const MediaKind kind = photo->kind;
    const std::optional<int> orientation = orientationOf(*photo);
    // Neither merged nor cancellable: the user asked for this one image.
    auto* op = new Operation([this, key, path, kind, orientation, done, to](Operation*) {
        const PixelBudget::Urgent urgent;
        const DecodedImage decoded = decode_(path, kind, orientation, std::nullopt);
        if (!decoded.image.isNull()) {
            std::lock_guard guard(lock_);
            fulls_.set(key, decoded.image);
        }
        postTo(to, [done, decoded] {
            if (done) done(decoded.image, decoded.milliseconds);
        });
    });
    previewPool_.start(op, QueuePriority::veryHigh);
}

QImage ImagePipeline::readDisk(const QString& name) const {
    // Our own reader decodes straight into the 32-bit bitmap the cells draw: no image plugin
    // to load before the first thumbnail of a start, and no second pass widening its rows.
    // Stored upright, so no orientation applies; a file that is not a readable JPEG reads as
    // none and is made again.
    const auto jpeg = JpegImage::open(diskDir_ + u'/' + name + QStringLiteral(".jpg"));
    return jpeg ? jpeg->decode(8, qint64(thumbPixels) * thumbPixels) : QImage();
}

void ImagePipeline::writeDisk(const QImage& image, const QString& name) const {
    // Written under a temporary name and renamed, so a reader never sees half a file.
    QSaveFile file(diskDir_ + u'/' + name + QStringLiteral(".jpg"));
    if (!file.open(QIODevice::WriteOnly)) return;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(82);
    if (writer.write(image)) file.commit();
}
