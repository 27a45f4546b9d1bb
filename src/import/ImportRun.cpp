/*
 * Runs scans, plans and imports one after another on a serial queue, away from the main thread,
 * and reports back through signals. scan() and plan() take a new generation number, and their
 * result is emitted only if no later request has replaced it. start() checks the plan, makes the
 * engine and queues the run, then the receipts. The members are touched only on the main thread,
 * so they need no lock; queued work carries its own copies and reaches the run through postBack().
 */
#include "import/ImportRun.h"
#include "import/CardScanner.h"
#include "import/ImportNaming.h"
#include "import/ImportPlanner.h"
#include "import/ImportReceipt.h"
#include "import/ImportSafety.h"
#include "platform/Queues.h"
#include "platform/SleepInhibitor.h"
#include "platform/Volumes.h"
#include <QPointer>
#include <QThread>

namespace {
// Runs `work` with the run on the main thread, after what is queued there, unless the run
// has gone by then. Every result of one run takes this road, so they keep their order.
// `run` is the run's pointer, taken on the main thread when the work was queued.
void postBack(const QPointer<QObject>& run, std::function<void(ImportRun&)> work) {
    postTo(run, [run, work = std::move(work)] { work(*static_cast<ImportRun*>(run.data())); });
}

// planned.scan must be filled in first. The room check comes second because it reads the byte
// totals of the new plan.
void planInto(ImportRun::Planned& planned, const ImportSource& source, const QString& folderName,
              const QStringList& bases) {
    planned.plan = ImportPlanner::plan(source, planned.scan, folderName, bases);
    planned.spaceProblems = ImportPlanner::spaceProblems(planned.plan, ImportRun::roomMargin);
}
}  // namespace

ImportRun::ImportRun(QObject* parent) : QObject(parent), queue_(std::make_shared<SerialQueue>()) {}

ImportRun::~ImportRun() {
    // The queued import shares the engine, so it can still see this request after the run is gone.
    if (engine_) engine_->requestStop();
    // Queued work runs to its end elsewhere; its results find no run and are dropped.
    QThreadPool::globalInstance()->start([queue = std::move(queue_)]() mutable { queue.reset(); });
}

void ImportRun::scan(const ImportSource& source, const QString& typedName, const QStringList& bases) {
    const quint64 generation = ++generation_;
    queue_->async([self = QPointer<QObject>(this), generation, source, typedName, bases] {
        Planned planned;
        planned.scan = CardScanner::scan(source);
        planned.camera = ImportNaming::cameraModel(planned.scan.files);
        // Only an empty typed name gives way to the date-based one, which can't be known before
        // the scan has listed the files.
        const QString name = typedName.isEmpty() ? ImportNaming::defaultFolderName(planned.scan.files) : typedName;
        planInto(planned, source, name, bases);
        postBack(self, [generation, planned](ImportRun& run) { run.deliverPlanned(generation, planned); });
    });
}

void ImportRun::plan(const ImportSource& source, const ScanResult& scan, const std::optional<QString>& camera,
                     const QString& folderName, const QStringList& bases) {
    const quint64 generation = ++generation_;
    queue_->async([self = QPointer<QObject>(this), generation, source, scan, camera, folderName, bases] {
        // The earlier scan and camera are taken over, so a new folder name or destination doesn't
        // need the card listed again.
        Planned planned{scan, camera, {}, {}};
        planInto(planned, source, folderName, bases);
        postBack(self, [generation, planned](ImportRun& run) { run.deliverPlanned(generation, planned); });
    });
}

// Work already queued still runs; its plan is dropped on arrival.
void ImportRun::supersede() { ++generation_; }

void ImportRun::deliverPlanned(quint64 generation, const Planned& planned) {
    // If a scan takes generation 4 and a plan then takes 5, the scan's result finds 5 here and is
    // ignored.
    if (generation == generation_) Q_EMIT this->planned(planned);
}

QStringList ImportRun::start(const ImportPlan& plan, const std::optional<QString>& camera, Options options) {
    // A returned sentence means nothing was started and the state is unchanged; an empty list
    // means the import is queued.
    if (running_) return {QStringLiteral("An import is already running.")};
    const QStringList refused = ImportSafety::problems(plan);
    if (!refused.isEmpty()) return refused;

    ImportEngine::Hooks hooks;
    if (options.slowSeconds > 0) {
        // Seconds to milliseconds: 0.25 pauses 250 ms before each read.
        const auto pause = static_cast<unsigned long>(options.slowSeconds * 1000.0);
        hooks.beforeRead = [pause](int, const SourceFile&) { QThread::msleep(pause); };
    }
    engine_ = std::make_shared<ImportEngine>(plan, std::move(hooks));
    // Set here, not when the queued work begins, so a second start() is refused and stop() works
    // while the import still waits behind a scan.
    running_ = true;
    const QString reason = QStringLiteral("Importing photos from ") + plan.source.name;
    queue_->async([self = QPointer<QObject>(this), engine = engine_, camera, options, reason] {
        // Stays empty when sleep couldn't be held off; the import goes on all the same and the run
        // is told so.
        std::shared_ptr<void> awake;
        if (options.keepAwake) {
            awake = options.keepAwake(reason);
        } else if (auto inhibitor = std::make_shared<SleepInhibitor>(reason); inhibitor->held()) {
            awake = std::move(inhibitor);
        }
        postBack(self, [held = awake != nullptr](ImportRun& run) { run.setKeepingAwake(held); });
        const ImportEngine::Result result = engine->run([self](const ImportEngine::Event& e) {
            postBack(self, [e](ImportRun& run) { Q_EMIT run.progressed(e); });
        });
        const QStringList receipts = ImportReceipt::write(engine->plan, result, camera, options.historyFolder);
        awake.reset();  // held until the receipts are written, however the run ended
        postBack(self, [result, receipts](ImportRun& run) { run.deliverFinished(result, receipts); });
    });
    return {};
}

void ImportRun::deliverFinished(const ImportEngine::Result& result, const QStringList& receipts) {
    // Cleared before the signal, so a slot connected to finished() can start the next import at
    // once.
    running_ = false;
    setKeepingAwake(false);
    Q_EMIT finished(result, receipts);
}

void ImportRun::setKeepingAwake(bool held) {
    // Signals real changes only: when sleep was never held off, the end of the import emits
    // nothing here.
    if (held == keepingAwake_) return;
    keepingAwake_ = held;
    Q_EMIT keepingAwakeChanged(held);
}

void ImportRun::stop() {
    // engine_ outlives its import, so running_ is what tells whether there is still something to
    // stop.
    if (engine_ && running_) engine_->requestStop();
}

bool ImportRun::stopRequested() const { return engine_ && running_ && engine_->stopRequested(); }

void ImportRun::eject(const QString& root) {
    // Uses another pool than queue_, so ejecting doesn't wait behind queued scans or imports.
    userInitiatedPool().start([self = QPointer<QObject>(this), root] {
        const QString error = Volumes::eject(root);
        postBack(self, [error](ImportRun& run) { Q_EMIT run.ejected(error); });
    });
}
