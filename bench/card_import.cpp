// Importing a generated card of about 2 GB into two folders, against `cp` to both
// folders plus `sha256sum` of the card (and a `sync`, since the import's copies are on
// the disk when it ends). The page cache is dropped before each run where allowed
// (root). QUILLMOOR_BENCH_IMPORT_MB sets the card's size; QUILLMOOR_BENCH_DIR its place.
#include "import/CardScanner.h"
#include "import/ImportEngine.h"
#include "import/ImportPlanner.h"
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

namespace {
// Both benchmarks read one generated card and write under one per-process work folder, so they
// move the same bytes on the same disk. The card is built on first use, before a timed loop
// starts. Each pass then stops the clock, empties its own destination folders and tries to drop
// the caches, and times only the copying and checking. The work folder is removed at the end of
// main.
constexpr int fileMB = 25;

QString workDir() {
    static const QString dir = [] {
        const QByteArray env = qgetenv("QUILLMOOR_BENCH_DIR");
        const QString base = env.isEmpty() ? QDir::tempPath() : QString::fromUtf8(env);
        return base + QStringLiteral("/quillmoor-bench-import-%1").arg(::getpid());
    }();
    return dir;
}

// An unset, non-numeric, zero or negative value gives 2000. Whole files only are made: 2000 / 25
// is 80 files, 110 / 25 is 4, and anything under 25 leaves the card empty.
int cardMB() {
    const int mb = qEnvironmentVariableIntValue("QUILLMOOR_BENCH_IMPORT_MB");
    return mb > 0 ? mb : 2000;
}

const QString& card() {
    static const QString root = [] {
        const QString r = workDir() + QStringLiteral("/card");
        QDir().mkpath(r + QStringLiteral("/DCIM/100EOSR5"));
        QByteArray chunk(fileMB << 20, Qt::Uninitialized);
        // The generator's state runs on from file to file instead of restarting, so the files
        // differ in content. The chunk is 25 << 20 = 26,214,400 bytes, a multiple of 4, so the
        // last 4-byte write ends exactly at its end.
        quint32 s = 1;
        for (int n = 0; n < cardMB() / fileMB; ++n) {
            for (qsizetype i = 0; i < chunk.size(); i += 4) {
                s = s * 1664525u + 1013904223u;
                std::memcpy(chunk.data() + i, &s, 4);
            }
            QFile f(r + QStringLiteral("/DCIM/100EOSR5/IMG_%1.CR3").arg(n, 4, 10, QLatin1Char('0')));
            if (f.open(QIODevice::WriteOnly)) f.write(chunk);
        }
        QProcess::execute(QStringLiteral("sync"), {});
        return r;
    }();
    return root;
}

// The sync comes first because the kernel drops only clean pages. False means the run goes ahead
// with whatever is still cached, which the cache_dropped counter then shows as 0.
bool dropCaches() {
    QProcess::execute(QStringLiteral("sync"), {});
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    return f.open(QIODevice::WriteOnly) && f.write("3\n") == 2;
}

void freshFolders(const QString& name) {
    QDir(workDir() + u'/' + name).removeRecursively();
    QDir().mkpath(workDir() + u'/' + name + QStringLiteral("/main"));
    QDir().mkpath(workDir() + u'/' + name + QStringLiteral("/backup"));
}

void BM_ImportTwoFolders(benchmark::State& state) {
    const ImportSource source{card(), QStringLiteral("EOS_DIGITAL"), true, QStringLiteral("BENCH")};
    std::int64_t bytes = 0;
    bool dropped = false;
    for (auto _ : state) {
        state.PauseTiming();
        freshFolders(QStringLiteral("import"));
        dropped = dropCaches();
        state.ResumeTiming();
        // Scanning and planning are inside the timed part, as they belong to an import.
        const ImportPlan plan = ImportPlanner::plan(source, CardScanner::scan(source), QStringLiteral("Job"),
                                                    {workDir() + "/import/main", workDir() + "/import/backup"});
        ImportEngine engine(plan);
        const auto result = engine.run([](const ImportEngine::Event&) {});
        if (!result.failed.empty() || result.halted) state.SkipWithError("the import failed");
        // Reset on each pass, since the total is multiplied by the iterations below. A file counts
        // once although it goes to two folders, the same measure as the cp benchmark uses.
        bytes = 0;
        for (int i : result.copied) bytes += plan.files[std::size_t(i)].size;
    }
    state.SetBytesProcessed(bytes * std::int64_t(state.iterations()));
    state.counters["cache_dropped"] = dropped;
}

void BM_CpToBothAndSha256sum(benchmark::State& state) {
    const QString files = card() + QStringLiteral("/DCIM/100EOSR5");
    bool dropped = false;
    for (auto _ : state) {
        state.PauseTiming();
        freshFolders(QStringLiteral("cp"));
        dropped = dropCaches();
        state.ResumeTiming();
        // The globs stand outside the quotes so that the shell expands them, and && passes a
        // failure of any step on to the exit code.
        const QString script = QStringLiteral("cp '%1'/* '%2/cp/main/' && cp '%1'/* '%2/cp/backup/' && "
                                              "sha256sum '%1'/* > /dev/null && sync")
                                   .arg(files, workDir());
        if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script}) != 0)
            state.SkipWithError("cp or sha256sum failed");
    }
    state.SetBytesProcessed(std::int64_t(cardMB() / fileMB) * (fileMB << 20) * std::int64_t(state.iterations()));
    state.counters["cache_dropped"] = dropped;
}

// Real time is needed here: the work is done in child processes, whose processor time is not
// counted as this one's.
BENCHMARK(BM_CpToBothAndSha256sum)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ImportTwoFolders)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(workDir()).removeRecursively();
    return 0;
}
