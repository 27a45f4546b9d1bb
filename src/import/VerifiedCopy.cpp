#include "import/VerifiedCopy.h"
#include "fileops/Hex.h"
#include "import/ImportRecord.h"
#include "import/NameRefusal.h"
#include "import/SourceWords.h"
#include "library/ShownName.h"
#include "platform/SafeFiles.h"
#include "platform/Sha256.h"
#include <QDateTime>
#include <QScopeGuard>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <functional>
#include <future>

namespace {
constexpr std::size_t chunkSize = VerifiedCopy::chunkSize;

// Runs work(0) here and work(1...) on threads of their own, and waits for all.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::vector<std::future<void>> others;
    for (std::size_t n = 1; n < count; ++n) others.push_back(std::async(std::launch::async, work, n));
    if (count > 0) work(0);
    for (auto& f : others) f.get();
}

// Whether the open file `fd` is the file `device` and `inode`.
bool isFile(int fd, dev_t device, ino_t inode) {
    struct stat open {};
    return ::fstat(fd, &open) == 0 && open.st_dev == device && open.st_ino == inode;
}

// Whether the file at `path` is the open file `fd`, and not one put there since.
bool isAt(int fd, const QString& path) {
    struct stat there {};
    return ::lstat(path.toUtf8().constData(), &there) == 0 && isFile(fd, there.st_dev, there.st_ino);
}

struct Out {
    int k;
    int fd;
    QString temp;
    QString name;
    bool named = false;
    // Open from its creation until it is named, so the file this attempt wrote is told from
    // any other that may be at its temporary name.
    int held = -1;
};

// Closes and removes what an attempt leaves open when it fails; copies already named
// are no longer at their temporary path and stay. A temporary copy is removed only while
// it is still the file the attempt wrote.
struct Cleanup {
    explicit Cleanup(ImportFiles& files) : files(files) {}
    ImportFiles& files;
    int card = -1;
    std::vector<Out> outs;
    ~Cleanup() {
        for (Out& o : outs) {
            if (o.fd >= 0) files.close(o.fd);
            if (!o.named && isAt(o.held, o.temp)) files.remove(o.temp);
            ::close(o.held);
        }
        if (card >= 0) files.close(card);
    }
};

ImportFailure failure(ImportFailure::Kind kind, const QString& text, int err = 0) { return {kind, text, err}; }

ImportFailure replaced(const QString& shown, const QString& drive) {
    return failure(ImportFailure::mismatch, QStringLiteral("Another file took the place of the copy of %1 on %2").arg(shown, drive));
}
}  // namespace

VerifiedCopy::VerifiedCopy(const ImportPlan& plan, const ImportEngine::Hooks& hooks, ImportFiles& files,
                           CardReadAhead* readAhead)
    : plan_(plan), hooks_(hooks), files_(files), readAhead_(readAhead), buffer_(chunkSize) {}

VerifiedCopy::~VerifiedCopy() = default;

QString VerifiedCopy::copy(int i, int attempt, std::map<int, QString>& placed, const Emit& emit, std::int64_t base,
                           std::int64_t total) {
    const AlignedBuffer& buf = buffer_;
    const SourceFile& file = plan_.files[std::size_t(i)];
    // The read-ahead serves a first attempt only; whatever becomes of it, the reader moves on.
    CardReadAhead* const ahead = attempt == 1 ? readAhead_ : nullptr;
    const auto finished = qScopeGuard([&] {
        if (ahead) ahead->finish(i);
    });
    if (hooks_.beforeRead) hooks_.beforeRead(i, file);
    const QString name = file.name();
    const QString shown = ShownName::of(name);  // as messages show it
    const QString source = SourceWords::the(plan_.source);

    Cleanup c(files_);
    if (const int err = files_.openCard(file.path, c.card))
        throw failure(ImportFailure::read, QStringLiteral("Couldn't open %1 %2 (%3)").arg(shown, SourceWords::onThe(plan_.source), SafeFiles::errorText(err)));
    ::posix_fadvise(c.card, 0, 0, POSIX_FADV_SEQUENTIAL);

    for (std::size_t k = 0; k < plan_.targets.size(); ++k) {
        const ImportTarget& t = plan_.targets[k];
        if (!t.names.contains(i) || placed.count(int(k))) continue;
        const QString planned = t.names.value(i);
        // A name no other copy in progress has: a clash means a name made anew.
        QString temp;
        int fd = -1;
        int err = EEXIST;
        for (int tries = 0; tries < 8 && err == EEXIST; ++tries) {
            temp = t.folder + u'/' + temporaryName(planned);
            err = files_.createCopy(temp, fd);
        }
        if (err != 0) {
            const QString drive = volumeName(t.base);
            throw NameRefusal::judge(files_, t.folder, err,
                                     QStringLiteral("%1 doesn't accept the name %2 (%3)")
                                         .arg(drive, ShownName::of(planned), SafeFiles::errorText(err)),
                                     QStringLiteral("Couldn't write to %1 (%2)").arg(drive, SafeFiles::errorText(err)));
        }
        const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (held < 0) {
            err = errno;
            files_.close(fd);
            files_.remove(temp);
            throw failure(ImportFailure::write,
                          QStringLiteral("Couldn't write to %1 (%2)").arg(volumeName(t.base), SafeFiles::errorText(err)), err);
        }
        c.outs.push_back({int(k), fd, temp, planned, false, held});
    }

    Sha256 hash;
    double lastFraction = 0.0;
    std::int64_t read = 0;
    // What was read ahead of this file, as long as it is still the file the reader read; the
    // rest comes from the card.
    bool fromAhead = ahead && ahead->begin(i, c.card);
    for (;;) {
        CardReadAhead::Chunk chunk;
        if (fromAhead) {
            chunk = ahead->next(i);
            fromAhead = bool(chunk);
        }
        const void* data = chunk ? chunk.data() : buf.data();
        std::size_t n = chunk.size();
        if (!chunk) {
            if (const int err = files_.readAt(c.card, buf.data(), chunkSize, read, n))
                throw failure(ImportFailure::read, QStringLiteral("Couldn't read %1 from %2 (%3)").arg(shown, source, SafeFiles::errorText(err)), err);
            // The card's pages are not needed again: keep them out of the cache.
            ::posix_fadvise(c.card, read, std::int64_t(n), POSIX_FADV_DONTNEED);
        }
        if (n == 0) break;
        hash.update(data, n);
        for (const Out& o : c.outs) {
            try {
                writeAll(o.fd, data, std::int64_t(n), o.temp, files_);
            } catch (ImportFailure& f) {
                if (f.kind == ImportFailure::refused)
                    f.message = QStringLiteral("%1 is too large for the file system of %2")
                                    .arg(shown, volumeName(plan_.targets[std::size_t(o.k)].base));
                throw;
            }
            // The drive starts on the chunk now, and the chunks before it are on the drive before
            // more is written (mostly while the card delivers the next chunk): the flush at the
            // end has about one chunk left to wait for.
            ::sync_file_range(o.fd, read, std::int64_t(n), SYNC_FILE_RANGE_WRITE);
            if (read > 0)
                ::sync_file_range(o.fd, 0, read,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        }
        read += std::int64_t(n);
        const double fraction = file.size < 1 ? 1.0 : double(read) / double(file.size);
        if (fraction >= 1.0 || fraction - lastFraction >= 0.08) {
            emit(ImportEngine::Event::writingOf(i, fraction));
            emit(ImportEngine::Event::bytesOf(base + read, total));
            lastFraction = fraction;
        }
    }
    if (read != file.size)
        throw failure(ImportFailure::changed, QStringLiteral("%1 wasn't the size %2 said it was (%3 of %4 bytes)")
                                               .arg(shown, source, QString::number(read), QString::number(file.size)));

    // The copies are flushed, and later read back, side by side: each drive works on
    // its own copy while the other does.
    std::vector<int> flushError(c.outs.size(), 0);
    inParallel(c.outs.size(), [&](std::size_t n) { flushError[n] = files_.sync(c.outs[n].fd); });
    for (std::size_t n = 0; n < c.outs.size(); ++n) {
        Out& o = c.outs[n];
        const QString drive = volumeName(plan_.targets[std::size_t(o.k)].base);
        if (flushError[n] != 0)
            throw failure(ImportFailure::write, QStringLiteral("Couldn't finish writing %1 to %2 (%3)")
                                                    .arg(shown, drive, SafeFiles::errorText(flushError[n])), flushError[n]);
        const int fd = o.fd;
        o.fd = -1;
        if (const int err = files_.close(fd))
            throw failure(ImportFailure::write, QStringLiteral("Couldn't finish writing %1 to %2").arg(shown, drive), err);
    }
    const std::optional<Sha256::Digest> digest = hash.finish();
    if (!digest) throw failure(ImportFailure::read, QStringLiteral("Couldn't compute the SHA-256 of %1").arg(shown));
    const QString sha = hex(*digest);

    for (const Out& o : c.outs)
        if (hooks_.afterWrite) hooks_.afterWrite(i, o.temp, attempt);
    while (readBackBuffers_.size() + 1 < c.outs.size()) readBackBuffers_.push_back(std::make_unique<AlignedBuffer>(chunkSize));
    std::vector<std::optional<FileHasher::Hash>> back(c.outs.size());
    inParallel(c.outs.size(), [&](std::size_t n) {
        try {
            back[n] = files_.readBack(c.outs[n].temp, n == 0 ? buf : *readBackBuffers_[n - 1]);
        } catch (const ImportFailure&) {
        }
    });
    for (std::size_t n = 0; n < c.outs.size(); ++n) {
        const Out& o = c.outs[n];
        const QString drive = volumeName(plan_.targets[std::size_t(o.k)].base);
        if (!back[n])
            throw failure(ImportFailure::mismatch, QStringLiteral("Couldn't read back the copy of %1 on %2").arg(shown, drive));
        if (!isFile(o.held, back[n]->device, back[n]->inode)) throw replaced(shown, drive);
        if (back[n]->size != read || back[n]->sha256 != sha)
            throw failure(ImportFailure::mismatch, QStringLiteral("The copy of %1 on %2 didn't match %3").arg(shown, drive, source));
        emit(ImportEngine::Event::checkedOf(i, o.k));
    }

    const double seconds = std::floor(file.modified);
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(seconds), long(std::llround((file.modified - seconds) * 1e9) % 1000000000)}};
    for (Out& o : c.outs) {
        const ImportTarget& t = plan_.targets[std::size_t(o.k)];
        ::futimens(o.held, times);
        // The name goes to the file this attempt wrote and read back, never to another that
        // was put at its temporary name since.
        if (!isAt(o.held, o.temp)) throw replaced(shown, volumeName(t.base));
        const QString given = place(o.temp, t.folder, o.name, name);
        o.named = true;
        placed[o.k] = given;
        emit(ImportEngine::Event::placedOf(i, o.k));
        SafeFiles::syncFolder(t.folder);
        ImportRecordLine line;
        line.k = file.key();
        line.n = name;
        line.s = read;
        line.m = file.modified;
        line.h = sha;
        line.f = given;
        line.t = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        line.c = plan_.source.name;
        line.v = plan_.source.volumeID;
        try {
            ImportRecord::append({line}, t.folder + u'/' + QLatin1String(importRecordName));
        } catch (...) {
            // A copy that is safe in place is never undone for want of its record line.
        }
    }
    return sha;
}

QString VerifiedCopy::place(const QString& temp, const QString& folder, const QString& planned,
                           const QString& original) {
    const qsizetype dot = original.lastIndexOf(u'.');
    const QString stem = dot < 0 ? original : original.left(dot);
    const QString ext = dot < 0 ? QString() : original.mid(dot);
    int tried = 0;
    auto attempt = [&](const QString& candidate) -> std::optional<QString> {
        ++tried;
        const int err = files_.rename(temp, folder + u'/' + candidate);
        if (err == 0) return candidate;
        if (err == EEXIST) return std::nullopt;
        const QString text = QStringLiteral("Couldn't name the copy %1 on %2 (%3)")
                                 .arg(ShownName::of(candidate), volumeName(folder), SafeFiles::errorText(err));
        throw NameRefusal::judge(files_, folder, err, text, text);
    };
    if (auto given = attempt(planned)) return *given;
    for (int n = 2; tried < 10000; ++n) {
        const QString candidate = stem + u'-' + QString::number(n) + ext;
        if (candidate == planned) continue;
        if (auto given = attempt(candidate)) return *given;
    }
    throw ImportFailure{ImportFailure::write, QStringLiteral("Couldn't find a free name for %1").arg(ShownName::of(original))};
}
