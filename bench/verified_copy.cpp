// Copying 2 GB of photo-sized files with read-back verification, against cp alone and
// against cp followed by sha256sum of the copies, with the page cache dropped before each
// run (drop_caches as root, else fadvise on every file).
// The files live in $QUILLMOOR_BENCH_DIR (default: the temporary folder) and are kept
// between runs; a destination is made and removed for every iteration.
#include "fileops/FileOps.h"
#include <QDir>
#include <QFile>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int fileCount = 64;
constexpr qint64 fileSize = 32 << 20;  // 64 x 32 MiB = 2 GiB
constexpr qint64 totalSize = fileCount * fileSize;

QString root() {
    const char* env = std::getenv("QUILLMOOR_BENCH_DIR");
    return (env && *env ? QString::fromLocal8Bit(env) : QDir::tempPath()) + "/quillmoor-bench-copy";
}
QString sourceFolder() { return root() + "/src"; }
QString destination() { return root() + "/dst"; }

const QStringList& sources() {
    static QStringList paths;
    if (!paths.isEmpty()) return paths;
    QDir().mkpath(sourceFolder());
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < fileCount; ++i) {
        const QString path = QString("%1/IMG_%2.CR3").arg(sourceFolder()).arg(i, 4, 10, QChar('0'));
        paths << path;
        if (QFileInfo(path).size() == fileSize) continue;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (qint64 written = 0; written < fileSize; written += chunk.size()) {
            auto* words = reinterpret_cast<quint64*>(chunk.data());
            for (size_t w = 0; w < size_t(chunk.size()) / 8; ++w) {  // xorshift: nothing compresses
                state ^= state << 13, state ^= state >> 7, state ^= state << 17;
                words[w] = state;
            }
            f.write(chunk);
        }
    }
    ::sync();
    return paths;
}

void dropPageCache() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (fd >= 0 && ::write(fd, "3", 1) == 1) {
        ::close(fd);
        return;
    }
    if (fd >= 0) ::close(fd);
    for (const QString& folder : {sourceFolder(), destination()})
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            const int f = ::open(QDir(folder).filePath(name).toUtf8().constData(), O_RDONLY);
            if (f < 0) continue;
            ::posix_fadvise(f, 0, 0, POSIX_FADV_DONTNEED);
            ::close(f);
        }
}

// Runs `work` once per iteration on a fresh, empty destination with a cold page cache.
template <typename Work>
void timed(benchmark::State& state, Work work) {
    sources();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(destination()).removeRecursively();
        QDir().mkpath(destination());
        dropPageCache();
        state.ResumeTiming();
        work();
    }
    state.SetBytesProcessed(state.iterations() * totalSize);
    QDir(destination()).removeRecursively();
}

void shell(const QString& command) {
    if (std::system(command.toUtf8().constData()) != 0) std::abort();
}
QString quoted(const QString& s) { return "'" + s + "'"; }
}  // namespace

// cp alone, then sync so that its copies are on the drive as ours are.
static void BM_CpAndSync(benchmark::State& state) {
    timed(state, [] { shell("cp " + quoted(sourceFolder()) + "/* " + quoted(destination()) + "/ && sync"); });
}

// The copy verified by hand: cp, sync, drop the copies from the cache, sha256sum of the
// sources and of the copies.
static void BM_CpThenSha256sum(benchmark::State& state) {
    timed(state, [] {
        shell("cp " + quoted(sourceFolder()) + "/* " + quoted(destination()) + "/ && sync");
        dropPageCache();
        shell("sha256sum " + quoted(sourceFolder()) + "/* " + quoted(destination()) + "/* > /dev/null");
    });
}

static void BM_TransferVerified(benchmark::State& state) {
    timed(state, [&] {
        const auto r = FileOps::transfer(sources(), destination(), false, true, {}, [] { return false; });
        if (r.verified != fileCount) state.SkipWithError("not every copy was verified");
    });
}

static void BM_TransferUnverified(benchmark::State& state) {
    timed(state, [&] {
        const auto r = FileOps::transfer(sources(), destination(), false, false, {}, [] { return false; });
        if (r.done != fileCount) state.SkipWithError("not every file was copied");
    });
}

BENCHMARK(BM_CpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CpThenSha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_TransferVerified)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_TransferUnverified)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
