#pragma once
#include "import/ImportEngine.h"
#include "import/ImportModel.h"
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

// One import from the scan of a source to its receipts, between the engine and whoever
// shows it (the import window, the card import test). The scans, plans and the import
// itself run in request order on the run's own serial work queue; every result comes
// back as a signal on the main thread. A scan or plan request supersedes the ones before
// it: a result that is no longer the latest is dropped (generation tokens), so a slow
// scan never overwrites a newer choice. An import's progress events arrive in the order
// the engine emitted them, and `finished` after the last of them.
//
// Made and used on the main thread. The safety rules (ImportSafety) are checked before
// anything is written; failures of the import are in its result, never thrown. While an
// import runs the computer is kept awake where the system lets it be, and `keepingAwake`
// says whether it is. Released while work is queued, the run drops that work's results;
// a running import is asked to stop first.
class ImportRun : public QObject {
    Q_OBJECT
public:
    // The room each drive must keep beyond what the import puts on it.
    static constexpr std::int64_t roomMargin = 268435456;  // 256 MiB

    // What a scan or plan request gives back.
    struct Planned {
        ScanResult scan;
        std::optional<QString> camera;  // model of the first still photo
        ImportPlan plan;
        QStringList spaceProblems;
    };

    struct Options {
        double slowSeconds = 0;                // waits this long before reading each file
        std::optional<QString> historyFolder;  // none: the application's data folder
        // Keeps the computer awake while the returned object lives, or returns an empty
        // pointer when nothing can; none: the system's sleep inhibitor. Tests count with it.
        std::function<std::shared_ptr<void>(const QString& reason)> keepAwake;
    };

    explicit ImportRun(QObject* parent = nullptr);
    ~ImportRun() override;

    // Scans the source and plans the import into `bases` with `typedName`, or, when that
    // is empty, the default name of the scanned files.
    void scan(const ImportSource& source, const QString& typedName, const QStringList& bases);
    // Plans a scan in hand again, for new destinations or a new folder name.
    void plan(const ImportSource& source, const ScanResult& scan, const std::optional<QString>& camera,
              const QString& folderName, const QStringList& bases);
    // Drops the results of every request still on its way.
    void supersede();

    // Starts importing the plan. Returns the safety rules it breaks, in which case
    // nothing starts; empty when the import has started. `camera` goes into the receipts.
    QStringList start(const ImportPlan& plan, const std::optional<QString>& camera, Options options);
    // Asks the running import to stop after the file in hand.
    void stop();
    bool running() const { return running_; }
    bool stopRequested() const;
    // Whether something keeps the computer awake for the running import. False until the
    // run has asked (it asks first thing, before the first progress event) and from the
    // moment it lets go, just before `finished`.
    bool keepingAwake() const { return keepingAwake_; }
    // Unmounts and ejects the card at `root` off the main thread; `ejected` follows.
    void eject(const QString& root);

Q_SIGNALS:
    void planned(const ImportRun::Planned& planned);
    void progressed(const ImportEngine::Event& event);
    void finished(const ImportEngine::Result& result, const QStringList& receipts);
    void keepingAwakeChanged(bool held);
    // Empty text when the card was ejected, else the reason it was not.
    void ejected(const QString& error);

private:
    void deliverPlanned(quint64 generation, const Planned& planned);
    void deliverFinished(const ImportEngine::Result& result, const QStringList& receipts);
    void setKeepingAwake(bool held);

    std::shared_ptr<SerialQueue> queue_;
    quint64 generation_ = 0;
    std::shared_ptr<ImportEngine> engine_;
    bool running_ = false;
    bool keepingAwake_ = false;
};

Q_DECLARE_METATYPE(ImportRun::Planned)
Q_DECLARE_METATYPE(ImportEngine::Event)
Q_DECLARE_METATYPE(ImportEngine::Result)
