// A verified import from a card that reads like a real one: a loop-mounted ext4 card whose
// reads go through the card pacer (an LD_PRELOAD library that delivers the card's bytes at a
// fixed rate for the whole process, with no credit for idle time), into a main and a backup
// folder on the disk. Two cards: 40 photos of 25 MiB, and 4 videos of 250 MiB.
//
// Reported per run: the import's seconds, `card_x` (those seconds divided by the time the
// card's bytes take to read once at the pacer's rate; 1.0 is a card that never waited) and
// `peak_MiB`, how far the process's peak resident memory rose during the import; `tail_s` is
// the part after the card's last bytes were written, when only the last copies are flushed and
// read back.
//
// Needs root (loop mounts) and the pacer, built from the shared tools, for example:
//   gcc -O2 -shared -fPIC -o /tmp/card-pacer.so ../shared/tools/card-pacer.c -ldl -lpthread
//   sudo QUILLMOOR_CARD_PACER=/tmp/card-pacer.so build/bench/bench_paced_card_import --benchmark_repetitions=3
// Without the pacer or root the benchmarks skip. QUILLMOOR_CARD_MBPS sets the card's speed
// (decimal MB/s, default 80); QUILLMOOR_BENCH_DIR where the card image and the folders go.
#include "import/CardScanner.h"
#include "import/ImportEngine.h"
#include "import/ImportPlanner.h"
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <sys/mount.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {
const char* const pacerVariable = "QUILLMOOR_CARD_PACER";

QString workDir() {
    static const QString dir = [] {
        const QByteArray env = qgetenv("QUILLMOOR_BENCH_DIR");
        const QString base = env.isEmpty() ? QDir::tempPath() : QString::fromUtf8(env);
        return base + QStringLiteral("/quillmoor-bench-paced-%1").arg(::getpid());
    }();
    return dir;
}

double cardRate() {
    const int mbps = qEnvironmentVariableIntValue("QUILLMOOR_CARD_MBPS");
    return (mbps > 0 ? mbps : 80) * 1e6;
}

bool pacerLoaded() {
    const QByteArray pacer = qgetenv(pacerVariable);
    return !pacer.isEmpty() && qgetenv("LD_PRELOAD").contains(pacer);
}

bool run(const QString& program, const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

void dropCaches() {
    ::sync();
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (f.open(QIODevice::WriteOnly)) f.write("3\n");
}

// An ext4 image on a loop device, mounted at `root`, filled with `count` files of `size` bytes
// of incompressible bytes; unmounted and detached when the program ends.
struct LoopCard {
    QString image, device, root;
    std::int64_t bytes = 0;

    bool make(const QString& name, int count, std::int64_t size, const QString& pattern) {
        image = workDir() + u'/' + name + QStringLiteral(".img");
        root = workDir() + u'/' + name;
        QDir().mkpath(root);
        const QString imageSize = QString::number(count * size + (256 << 20));
        if (!run("truncate", {"-s", imageSize, image}) || !run("mkfs.ext4", {"-q", "-L", "EOS_DIGITAL", image}) ||
            !run("losetup", {"-f", "--show", image}, &device) || !run("mount", {device, root}))
            return false;
        const QString folder = root + QStringLiteral("/DCIM/100EOSR5");
        QDir().mkpath(folder);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        quint64 state = 0x9E3779B97F4A7C15ull + quint64(size);
        for (int n = 0; n < count; ++n) {
            QFile f(folder + u'/' + pattern.arg(n + 1, 4, 10, QLatin1Char('0')));
            if (!f.open(QIODevice::WriteOnly)) return false;
            for (std::int64_t written = 0; written < size; written += chunk.size()) {
                auto* words = reinterpret_cast<quint64*>(chunk.data());
                for (std::size_t w = 0; w < std::size_t(chunk.size()) / 8; ++w) {
                    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
                    words[w] = state;
                }
                f.write(chunk.constData(), std::min<std::int64_t>(chunk.size(), size - written));
            }
        }
        bytes = count * size;
        return true;
    }
    ~LoopCard() {
        if (!root.isEmpty()) ::umount2(root.toUtf8().constData(), MNT_DETACH);
        if (!device.isEmpty()) run("losetup", {"-d", device});
        if (!image.isEmpty()) QFile::remove(image);
    }
};

std::map<QString, std::unique_ptr<LoopCard>>& cards() {
    static std::map<QString, std::unique_ptr<LoopCard>> made;
    return made;
}

LoopCard* card(const QString& name, int count, std::int64_t size, const QString& pattern) {
    auto& c = cards()[name];
    if (!c) {
        c = std::make_unique<LoopCard>();
        if (!c->make(name, count, size, pattern)) {
            c.reset();
            return nullptr;
        }
    }
    return c.get();
}

// Resident memory in KiB from /proc/self/status: the peak ("VmHWM") or the present ("VmRSS").
std::int64_t residentKiB(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts a new peak-memory measurement from the present resident size.
void resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5\n");
}

void importCard(benchmark::State& state, const QString& name, int count, std::int64_t size, const QString& pattern) {
    if (::geteuid() != 0) return state.SkipWithError("loop-mounting a card needs root");
    if (!pacerLoaded()) return state.SkipWithError("set QUILLMOOR_CARD_PACER to the card pacer library");
    LoopCard* c = card(name, count, size, pattern);
    if (!c) return state.SkipWithError("couldn't make the loop-mounted card");
    // The pacer reads these at every open and read.
    qputenv("PACER_PREFIX", (c->root + u'/').toUtf8());
    qputenv("PACER_MBPS", QByteArray::number(cardRate() / 1e6));
    const ImportSource source{c->root, QStringLiteral("EOS_DIGITAL"), true, QStringLiteral("BENCH")};
    const QString folders = workDir() + QStringLiteral("/folders-") + name;
    double seconds = 0, peakMiB = 0, tail = 0;
    for (auto _ : state) {
        QDir(folders).removeRecursively();
        QDir().mkpath(folders + QStringLiteral("/main"));
        QDir().mkpath(folders + QStringLiteral("/backup"));
        const ImportPlan plan = ImportPlanner::plan(source, CardScanner::scan(source), QStringLiteral("Job"),
                                                    {folders + "/main", folders + "/backup"});
        dropCaches();
        resetPeakMemory();
        const std::int64_t before = residentKiB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        ImportEngine engine(plan);
        auto lastCardBytes = start;
        const auto result = engine.run([&](const ImportEngine::Event& e) {
            if (e.kind == ImportEngine::Event::writing) lastCardBytes = std::chrono::steady_clock::now();
        });
        const auto end = std::chrono::steady_clock::now();
        seconds = std::chrono::duration<double>(end - start).count();
        tail = std::chrono::duration<double>(end - lastCardBytes).count();
        peakMiB = double(residentKiB("VmHWM:") - before) / 1024.0;
        state.SetIterationTime(seconds);
        if (!result.failed.empty() || result.halted || int(result.copied.size()) != count)
            state.SkipWithError("the import failed");
    }
    QDir(folders).removeRecursively();
    state.SetBytesProcessed(c->bytes * std::int64_t(state.iterations()));
    state.counters["card_x"] = seconds / (double(c->bytes) / cardRate());
    state.counters["peak_MiB"] = peakMiB;
    state.counters["tail_s"] = tail;
}

void BM_PacedCardPhotos(benchmark::State& state) {
    importCard(state, QStringLiteral("photos"), 40, std::int64_t(25) << 20, QStringLiteral("IMG_%1.CR3"));
}
void BM_PacedCardVideos(benchmark::State& state) {
    importCard(state, QStringLiteral("videos"), 4, std::int64_t(250) << 20, QStringLiteral("MVI_%1.MP4"));
}

BENCHMARK(BM_PacedCardPhotos)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(BM_PacedCardVideos)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

// The pacer works only when loaded at the start: run this program again with it preloaded.
void preloadPacer(char** argv) {
    const QByteArray pacer = qgetenv(pacerVariable);
    if (pacer.isEmpty() || pacerLoaded()) return;
    const QByteArray others = qgetenv("LD_PRELOAD");
    qputenv("LD_PRELOAD", others.isEmpty() ? pacer : pacer + ' ' + others);
    ::execv("/proc/self/exe", argv);
}
}  // namespace

int main(int argc, char** argv) {
    preloadPacer(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cards().clear();  // unmounted before their folders go
    QDir(workDir()).removeRecursively();
    return 0;
}
