// Listing and sorting a folder of 10,000 files.
#include "library/FolderScanner.h"
#include "library/Sorter.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Both benchmarks list one shared folder of empty files, made on the first call and kept until the
// process ends. They call this before their loops, so making the files is not timed. Names
// alternate by number, KT1_0000.JPG then KT1_0001.CR3, so no two share a stem.
const QTemporaryDir& folderOf10000() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 10000; ++i) {
            QFile f(dir.filePath(QString("KT1_%1.%2").arg(i, 4, 10, QChar('0')).arg(i % 2 ? "CR3" : "JPG")));
            f.open(QIODevice::WriteOnly);
        }
        made = true;
    }
    return dir;
}
}  // namespace

static void BM_ListFolder(benchmark::State& state) {
    const QString path = folderOf10000().path();
    for (auto _ : state) benchmark::DoNotOptimize(FolderScanner::list(path));
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

static void BM_ListAndSortByName(benchmark::State& state) {
    const QString path = folderOf10000().path();
    for (auto _ : state) {
        auto items = FolderScanner::list(path);
        // The listing is timed too; the sort's cost is the difference from BM_ListFolder.
        benchmark::DoNotOptimize(Sorter::sort(*items, SortKey::name, true));
    }
}
BENCHMARK(BM_ListAndSortByName)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
