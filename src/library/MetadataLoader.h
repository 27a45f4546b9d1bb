#pragma once
#include "formats/MediaKind.h"
#include "library/Meta.h"
#include "library/PhotoItem.h"
#include "platform/Queues.h"
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Fills in capture times, pixel sizes, orientations and tags of a folder's photos in the
// background: from the per-folder cache where the modification time matches exactly,
// else read in parallel chunks of 48. Tags are always read afresh from the sidecars.
// Batches reach the main thread only while their load's generation is still current.
class MetadataLoader {
public:
    using Batch = std::vector<std::pair<PhotoRef, Meta>>;
    using Apply = std::function<void(const Batch& batch, bool done)>;

    // The number of the newest load of one line of loads, shared with batches on their way
    // to the main thread, and the object the batches are for. A load supersedes only the
    // earlier loads of its own line: each browser keeps a line of its own, so a folder
    // opened in one tab never stops the metadata of another tab, and batches for a browser
    // that has gone are dropped. The plain calls below use the loader's own line.
    struct Generation {
        std::mutex lock;
        quint64 value = 0;
        QPointer<QObject> receiver;
        bool is(quint64 n) {
            std::lock_guard guard(lock);
            return n == value;
        }
    };
    using Line = std::shared_ptr<Generation>;
    // Call on the main thread; batches of the line go to `receiver` (the application when
    // none is given).
    static Line newLine(QObject* receiver = nullptr);

    static MetadataLoader& shared();
    MetadataLoader();
    ~MetadataLoader();

    // Starts a new generation, superseding every earlier load, and loads the photos of
    // `folder`. Call on the main thread; `apply` runs on the main thread, and the last call
    // of a load that runs to its end has `done` true. No photos: no call at all.
    void load(const std::vector<PhotoRef>& photos, const QString& folder, Apply apply);
    void load(const std::vector<PhotoRef>& photos, const QString& folder, Apply apply,
              const Line& line);

    // Loads photos that appeared in the folder while a load is running (the rescan case),
    // without superseding it: queued after it, in the current generation, so the running
    // load finishes and these follow; both stop when the user leaves the folder.
    void loadAdded(const std::vector<PhotoRef>& photos, const QString& folder, Apply apply);
    void loadAdded(const std::vector<PhotoRef>& photos, const QString& folder, Apply apply,
                   const Line& line);

    // Supersedes every running or queued load of the loader's own line, or of `line`.
    void cancel();
    static void cancel(const Line& line);

    // The metadata of one file, tag 0. Synchronous; safe on any thread.
    static Meta read(const QString& path, MediaKind kind);

    // The "Info" rows of a photo, (name, value) in display order. Reads the file afresh
    // each time; may block on the file, so call it off the main thread.
    static std::vector<std::pair<QString, QString>> details(const PhotoItem& photo);

    // Number of misses read per batch.
    static constexpr int chunkSize = 48;

    // Blocks until every queued load has run (tests and the benchmark).
    void waitForIdle();

private:
    // The line's generation for new work: a new one for a load, the running one for
    // photos added to it.
    static quint64 generationOf(const Line& line, bool advance);
    void enqueue(const std::vector<PhotoRef>& photos, const QString& folder, Apply apply,
                 const Line& line, quint64 generation);
    static void post(const Line& line, quint64 generation, const Apply& apply, Batch batch,
                     bool done);

    Line generation_ = newLine();
    SerialQueue queue_;
};
