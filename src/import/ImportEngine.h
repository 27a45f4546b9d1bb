#pragma once
#include "import/FileHasher.h"
#include "import/ImportFailure.h"
#include "import/ImportFiles.h"
#include "import/ImportModel.h"
#include "import/PartialNames.h"
#include "platform/Volumes.h"
#include <QHash>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Carries out one planned import, synchronously on the caller's thread: every new file
// is read from the card once, written to a hidden temporary copy on each destination
// that needs it, read back from the drive and compared (size and SHA-256), and only then
// given its final name, never replacing anything (VerifiedCopy, tried twice). The card is
// read a file ahead on a thread of its own (CardReadAhead), so it keeps reading while the
// copies of the file before are flushed and read back; the copies themselves are made one
// file at a time, in plan order. One engine runs once. Every file operation goes through
// `files`, which tests replace to make chosen calls fail.
class ImportEngine {
public:
    // Called synchronously on the engine's thread; what they do is ignored.
    struct Hooks {
        std::function<void(int file, const SourceFile&)> beforeRead;
        // After a temporary copy was written, synced and closed, before its read-back.
        std::function<void(int file, const QString& tempPath, int attempt)> afterWrite;
    };

    // What the run reports of its progress, in order. A file's copy on a target is
    // `checked` once it was read back and matched the card, and `placed` once it has its
    // final name there; only a placed copy stays when the file fails afterwards.
    struct Event {
        enum Kind { started, writing, checked, done, failed, bytes, placed };
        Kind kind = started;
        int file = -1;
        double fraction = 0;       // writing
        int target = -1;           // checked, placed
        QString message;           // failed
        ImportFailure::Kind failure = ImportFailure::read;  // failed: what went wrong
        std::int64_t bytesDone = 0, bytesTotal = 0;  // bytes

        static Event of(Kind kind, int file) {
            Event e;
            e.kind = kind;
            e.file = file;
            return e;
        }
        static Event writingOf(int file, double fraction) {
            Event e = of(writing, file);
            e.fraction = fraction;
            return e;
        }
        static Event checkedOf(int file, int target) {
            Event e = of(checked, file);
            e.target = target;
            return e;
        }
        static Event placedOf(int file, int target) {
            Event e = of(placed, file);
            e.target = target;
            return e;
        }
        static Event failedOf(int file, const QString& message, ImportFailure::Kind kind) {
            Event e = of(failed, file);
            e.message = message;
            e.failure = kind;
            return e;
        }
        static Event bytesOf(std::int64_t done, std::int64_t total) {
            Event e;
            e.kind = bytes;
            e.bytesDone = done;
            e.bytesTotal = total;
            return e;
        }
    };

    struct Result {
        std::vector<int> copied;            // in the order copied (ascending)
        std::map<int, QString> failed;      // file index -> message
        bool stopped = false;
        std::optional<QString> halted;
        QHash<int, QString> hashes;         // SHA-256 of the bytes read from the card
        std::vector<QHash<int, QString>> saved;  // per target: file index -> final name
        int retried = 0;
        double started = 0, finished = 0;   // seconds since the epoch
    };

    explicit ImportEngine(ImportPlan plan, Hooks hooks = {}, std::shared_ptr<ImportFiles> files = ImportFiles::real());

    const ImportPlan plan;
    Hooks hooks;

    // Safe from any thread: the run looks at the request only between files, so the
    // file in hand is finished and checked first.
    void requestStop();
    bool stopRequested() const;
    Result run(const std::function<void(const Event&)>& emit);

private:
    mutable std::mutex lock_;     // guards stopRequested_
    bool stopRequested_ = false;

    using Emit = std::function<void(const Event&)>;
    bool sourceStillThere() const;

    const std::shared_ptr<ImportFiles> files_;
    std::optional<VolumeInfo> cardVolume_;  // the mounted volume of a card source
};
