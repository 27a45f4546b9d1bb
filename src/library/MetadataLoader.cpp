/*
 * Loads the metadata and colour tags of a folder's photos in the background and hands them back in
 * batches. A load copies what it needs of the photos, then queues a job that first delivers the
 * files whose cached time matches and reads the others in chunks on a worker pool. Batches are
 * posted to the line's receiver, which applies them only while the line's generation is still the
 * one the load was given. load() and cancel() advance that number and so end earlier loads on the
 * line; loadAdded() keeps it and runs alongside them.
 */
#include "library/MetadataLoader.h"
#include "library/MetaCache.h"
#include "library/Prefs.h"
#include "library/XmpStore.h"
#include "platform/ModuleProblems.h"
#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <numeric>

namespace {

// The workers a chunk fans out over: as many as the machine runs at once.
QThreadPool& readPool() {
    // Separate from Qt's global pool, and never deleted, so no destructor runs for it at exit. The
    // initialiser of a local static runs once even when several threads arrive together.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(QThread::idealThreadCount());
        return p;
    }();
    return *pool;
}

// What a load needs of a photo, copied on the main thread so that the queue never
// touches the photo objects.
struct Job {
    // Carried along only to be returned in a batch; the reading uses the copied fields below.
    PhotoRef photo;
    QString path;
    QString name;
    MediaKind kind;
    double modified;
};

// Blocks until body has run for each index from 0 to count - 1. The calls overlap and come in no
// fixed order, so each may write only to a slot of its own.
template <typename F>
void parallelFor(int count, F&& body) {
    std::vector<int> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(&readPool(), indices, [&](int i) { body(i); });
}

}  // namespace

MetadataLoader& MetadataLoader::shared() {
    static MetadataLoader* loader = [] {
        auto* l = new MetadataLoader;
        // The queue stops within one chunk, before the process tears its libraries down.
        beforeApplicationEnds([l] {
            // Cancelling comes first, as otherwise the wait would last until the remaining chunks
            // had been read.
            l->cancel();
            l->waitForIdle();
        });
        return l;
    }();
    return *loader;
}

MetadataLoader::MetadataLoader() : queue_(QThread::NormalPriority) {}

MetadataLoader::~MetadataLoader() {
    cancel();
    queue_.drain();
}

// Each line has its own counter and receiver, so a load on one line does not supersede a load on
// another. Without a receiver the application object takes that place.
MetadataLoader::Line MetadataLoader::newLine(QObject* receiver) {
    auto line = std::make_shared<Generation>();
    line->receiver = receiver ? receiver : QCoreApplication::instance();
    return line;
}

// Advancing and reading happen under one lock, so two loads started at the same moment cannot get
// the same new number.
quint64 MetadataLoader::generationOf(const Line& line, bool advance) {
    std::lock_guard guard(line->lock);
    return advance ? ++line->value : line->value;
}

void MetadataLoader::load(const std::vector<PhotoRef>& photos, const QString& folder,
                          Apply apply) {
    load(photos, folder, std::move(apply), generation_);
}

void MetadataLoader::load(const std::vector<PhotoRef>& photos, const QString& folder,
                          Apply apply, const Line& line) {
    // If the line stands at 4, this load gets 5. A load still running with 4 then stops before its
    // next chunk, and its batches not yet applied are dropped.
    enqueue(photos, folder, std::move(apply), line, generationOf(line, true));
}

void MetadataLoader::loadAdded(const std::vector<PhotoRef>& photos, const QString& folder,
                               Apply apply) {
    loadAdded(photos, folder, std::move(apply), generation_);
}

void MetadataLoader::loadAdded(const std::vector<PhotoRef>& photos, const QString& folder,
                               Apply apply, const Line& line) {
    // The number stays as it is, so a running load goes on, and the next load() or cancel() on the
    // line ends both.
    enqueue(photos, folder, std::move(apply), line, generationOf(line, false));
}

void MetadataLoader::cancel() { cancel(generation_); }

void MetadataLoader::cancel(const Line& line) {
    std::lock_guard guard(line->lock);
    // Loads already queued hold the old number and no longer match; a later loadAdded() picks up
    // the new one.
    ++line->value;
}

void MetadataLoader::waitForIdle() { queue_.drain(); }

void MetadataLoader::post(const Line& line, quint64 generation, const Apply& apply, Batch batch,
                          bool done) {
    // The generation is tested on arrival rather than when posting, so a batch already waiting for
    // the receiver is still dropped after a cancel.
    postTo(line->receiver, [current = line, generation, apply, batch = std::move(batch), done] {
        if (current->is(generation)) apply(batch, done);
    });
}

void MetadataLoader::enqueue(const std::vector<PhotoRef>& photos, const QString& folder,
                             Apply apply, const Line& line, quint64 generation) {
    std::vector<Job> jobs;
    jobs.reserve(photos.size());
    for (const PhotoRef& p : photos) jobs.push_back({p, p->path, p->name, p->kind, p->modified});
    // Taken now, so that a colour changed later does not affect this load.
    const XmpStore::LabelMap labels = Prefs::shared().labelMap();

    queue_.async([line, jobs = std::move(jobs), folder, apply = std::move(apply), generation,
                  labels] {
        // An empty list ends here without a call to apply, so no batch marked as done arrives for
        // it.
        if (jobs.empty()) return;
        MetaCache::Files cache = MetaCache::load(folder);

        std::vector<int> hits;
        std::vector<int> misses;
        // Sized in advance with one slot per job, so that workers can fill different slots without
        // a lock.
        std::vector<Meta> metas(jobs.size());
        for (int i = 0; i < int(jobs.size()); ++i) {
            const auto it = cache.find(jobs[i].name);
            // The times must be exactly equal, so a file replaced by an older one is read again
            // too.
            if (it != cache.end() && it->second.m == jobs[i].modified) {
                const MetaCache::Entry& e = it->second;
                // The 0 only holds the tag's place until the sidecar is read below.
                metas[i] = Meta{e.c, e.w, e.h, e.o, 0};
                hits.push_back(i);
            } else {
                misses.push_back(i);
            }
        }
        if (!hits.empty()) {
            // Tags are never cached: one sidecar read per photo, spread over the workers.
            parallelFor(int(hits.size()), [&](int k) {
                const int i = hits[k];
                metas[i].tag = XmpStore::readTag(jobs[i].path, labels);
            });
            Batch batch;
            batch.reserve(hits.size());
            for (int i : hits) batch.emplace_back(jobs[i].photo, metas[i]);
            // This batch is the last one only when nothing has to be read from the files;
            // otherwise the final chunk carries the done flag.
            post(line, generation, apply, std::move(batch), misses.empty());
        }

        // Working in chunks limits how long a superseded load goes on, because the generation is
        // tested between them.
        for (size_t start = 0; start < misses.size(); start += chunkSize) {
            if (!line->is(generation)) return;  // superseded: nothing more, nothing saved
            const size_t end = std::min(misses.size(), start + chunkSize);
            parallelFor(int(end - start), [&](int k) {
                const Job& job = jobs[misses[start + k]];
                Meta meta = read(job.path, job.kind);
                meta.tag = XmpStore::readTag(job.path, labels);
                metas[misses[start + k]] = meta;
            });
            Batch batch;
            batch.reserve(end - start);
            // Runs after the workers have finished, on the job's own thread, because neither the
            // batch nor the cache map may be changed from several threads at once.
            for (size_t k = start; k < end; ++k) {
                const int i = misses[k];
                const Meta& m = metas[i];
                batch.emplace_back(jobs[i].photo, m);
                // The map began as the folder's stored cache, so a loadAdded() of a few photos
                // keeps the entries of the others when it is saved.
                cache[jobs[i].name] = MetaCache::Entry{jobs[i].modified, m.captured, m.width,
                                                       m.height, m.orientation};
            }
            post(line, generation, apply, std::move(batch), end == misses.size());
        }
        // Without a module some files read incomplete (no size, no capture time): they are
        // read again next time rather than kept so.
        if (!misses.empty() && !ModuleProblems::instance().occurred()) MetaCache::save(folder, cache);
    });
}
