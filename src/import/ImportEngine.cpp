#include "import/ImportEngine.h"
#include "import/CardReadAhead.h"
#include "import/ImportSafety.h"
#include "import/VerifiedCopy.h"
#include "platform/Leftovers.h"
#include "platform/SafeFiles.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {
constexpr std::size_t readAheadBytes = 256 << 20;

double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// A drive that refused to be written at all (mounted read-only, no permission) refuses
// a second attempt too, and that attempt would only trip over what the first left.
bool refusedWriting(const ImportFailure& f) {
    return f.kind == ImportFailure::write && (f.error == EROFS || f.error == EACCES || f.error == EPERM);
}

bool exists(const QString& path) {
    struct stat st;
    return ::lstat(path.toUtf8().constData(), &st) == 0;
}

// mkdir -p that reports the errno of the step that failed.
int makeFolders(const QString& path) {
    QString sofar;
    for (const QString& part : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts)) {
        sofar += u'/' + part;
        const QByteArray p = sofar.toUtf8();
        if (::mkdir(p.constData(), 0755) == 0) continue;
        const int err = errno;
        struct stat st;
        if (err == EEXIST && ::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return err == EEXIST ? ENOTDIR : err;
    }
    return 0;
}
}  // namespace

ImportEngine::ImportEngine(ImportPlan plan_, Hooks hooks_, std::shared_ptr<ImportFiles> files)
    : plan(std::move(plan_)), hooks(std::move(hooks_)), files_(std::move(files)) {
    // A card that is a mounted volume of its own is watched by its device too: a card
    // pulled out may leave its folder listing behind for a while.
    if (plan.source.isCard) {
        const QString root = QFileInfo(plan.source.root).canonicalFilePath();
        if (auto v = Volumes::holding(plan.source.root); v && !root.isEmpty() && v->root == root && !v->rootFileSystem)
            cardVolume_ = v;
    }
}

void ImportEngine::requestStop() {
    std::lock_guard<std::mutex> guard(lock_);
    stopRequested_ = true;
}

bool ImportEngine::stopRequested() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stopRequested_;
}

ImportEngine::Result ImportEngine::run(const Emit& emit) {
    Result r;
    r.saved.resize(plan.targets.size());
    r.started = r.finished = now();
    const std::vector<int> news = plan.newIndices();
    std::int64_t total = 0;
    for (int i : news) total += plan.files[i].size;

    // The folders may have changed since the plan was checked (a link or a mount made in
    // the meantime): nothing is written while the plan breaks a rule.
    if (const QStringList refused = ImportSafety::problems(plan); !refused.isEmpty()) {
        r.halted = refused.front();
        r.finished = now();
        return r;
    }
    for (const ImportTarget& t : plan.targets) {
        const QString folderName = QFileInfo(t.folder).fileName();
        // A drive that is not plugged in leaves only its empty mount folder on the
        // system disk: filling that would put the photos somewhere the user can't see.
        if (!Volumes::driveConnected(t.base)) {
            r.halted = QStringLiteral("Couldn't make the folder “%1”: the drive it goes on isn't connected (%2)")
                           .arg(folderName, t.base);
            r.finished = now();
            return r;
        }
        if (const int err = makeFolders(t.folder)) {
            r.halted = QStringLiteral("Couldn't make the folder “%1” on %2: %3")
                           .arg(folderName, volumeName(t.base), SafeFiles::errorText(err));
            r.finished = now();
            return r;
        }
        // The temporary copies of imports that were cut off; those of an import still running
        // (in this process, another, or on another computer sharing the drive) stay.
        Leftovers::remove(t.folder, isLeftoverPartial);
    }

    // The card reads the next files while the copies of the one before are flushed and read
    // back; it stays that busy with at most this many bytes held.
    std::vector<std::pair<int, QString>> cardFiles;
    for (int i : news) cardFiles.emplace_back(i, plan.files[std::size_t(i)].path);
    CardReadAhead readAhead(std::move(cardFiles), files_, VerifiedCopy::chunkSize, readAheadBytes);
    VerifiedCopy copy(plan, hooks, *files_, &readAhead);
    std::int64_t done = 0;
    for (int i : news) {
        if (stopRequested()) {
            r.stopped = true;
            break;
        }
        emit(Event::of(Event::started, i));
        std::map<int, QString> placed;
        std::optional<QString> hash;
        std::optional<ImportFailure> last;
        for (int attempt = 1; attempt <= 2 && !hash; ++attempt) {
            try {
                hash = copy.copy(i, attempt, placed, emit, done, total);
            } catch (const ImportFailure& f) {
                if (attempt == 1) ++r.retried;
                last = f;
                if (!sourceStillThere() || refusedWriting(f)) break;
            } catch (const std::exception& e) {
                last = ImportFailure{ImportFailure::read, QString::fromLocal8Bit(e.what())};
            }
        }
        for (const auto& [k, name] : placed) r.saved[std::size_t(k)].insert(i, name);
        done += plan.files[i].size;
        emit(Event::bytesOf(done, total));
        if (hash) {
            r.hashes.insert(i, *hash);
            r.copied.push_back(i);
            emit(Event::of(Event::done, i));
            continue;
        }
        if (!sourceStillThere()) {
            const QString gone = plan.source.isCard ? QStringLiteral("The card was taken out")
                                                    : QStringLiteral("The source folder went away");
            const QString message = gone + QStringLiteral(" while this photo was being copied");
            r.failed[i] = message;
            r.halted = gone + QStringLiteral(" before the import finished.");
            emit(Event::failedOf(i, message, ImportFailure::read));
            break;
        }
        r.failed[i] = last->message;
        emit(Event::failedOf(i, last->message, last->kind));
        if (last->kind == ImportFailure::write) {
            r.halted = last->message;
            break;
        }
    }
    r.finished = now();
    return r;
}

bool ImportEngine::sourceStillThere() const {
    const QString root = plan.source.root;
    if (!plan.source.isCard) return exists(root);
    if (!exists(root + QStringLiteral("/DCIM"))) return false;
    if (!cardVolume_) return true;
    // The device check: the same volume must still be mounted there, and its block
    // device must still be known to the kernel.
    const auto now = Volumes::holding(root);
    if (!now || now->root != cardVolume_->root || now->device != cardVolume_->device) return false;
    if (!cardVolume_->device.isEmpty()) {
        const QString kernel = QFileInfo(QFileInfo(cardVolume_->device).canonicalFilePath()).fileName();
        if (!kernel.isEmpty() && !exists(QStringLiteral("/sys/class/block/") + kernel)) return false;
    }
    return true;
}
