// Metadata of a folder of 2,000 mixed camera files through the loader: cold (no cache
// file: every file is read), cold from the disk (the files out of the page cache too, as on a
// card just put in, with the bytes the disk gave per file, against exiftool -fast2 on the same
// folder by turns) and warm (every file a cache hit; only the sidecars are read).
#include "MixedFolder.h"
#include "ReferenceTools.h"
#include "library/MetaCache.h"
#include "library/MetadataLoader.h"
#include <benchmark/benchmark.h>

namespace {

constexpr int fileCount = 2000;

using Folder = bench::MixedFolder;

Folder& folder() {
    static Folder f(fileCount);
    return f;
}

// One whole load, until its last batch reached the main thread.
void loadAll(MetadataLoader& loader, const Folder& f) {
    bool done = false;
    size_t count = 0;
    loader.load(f.photos, f.path, [&](const MetadataLoader::Batch& batch, bool last) {
        count += batch.size();
        done = last;
    });
    while (!done) {
        loader.waitForIdle();
        QCoreApplication::processEvents();
    }
    if (count != f.photos.size()) std::abort();
}

}  // namespace

static void BM_FolderMetadataCold(benchmark::State& state) {
    Folder& f = folder();
    MetadataLoader loader;
    long long bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(MetaCache::path(f.path));
        const long long before = bench::bytesRead();
        state.ResumeTiming();
        loadAll(loader, f);
        bytes += bench::bytesRead() - before;
    }
    state.SetItemsProcessed(state.iterations() * f.photos.size());
    state.counters["bytes_read_per_file"] =
        double(bytes) / double(state.iterations() * f.photos.size());
}
BENCHMARK(BM_FolderMetadataCold)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_FolderMetadataFromDiskVsExiftool(benchmark::State& state) {
    Folder& f = folder();
    MetadataLoader loader;
    const QString exiftool = bench::tool(state, "exiftool", "libimage-exiftool-perl");
    double oursMs = 0, theirsMs = 0;
    long long ourDisk = 0, theirDisk = 0;
    int runs = 0;
    for (auto _ : state) {
        QFile::remove(MetaCache::path(f.path));
        bench::dropFromCache(f.path);
        const long long before = bench::diskBytes();
        QElapsedTimer timer;
        timer.start();
        loadAll(loader, f);
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        oursMs += ms;
        ourDisk += bench::diskBytes() - before;
        if (!exiftool.isEmpty()) {
            bench::dropFromCache(f.path);
            const long long childBefore = bench::childDiskBytes();
            const double t = bench::runTool(exiftool, {"-fast2", "-r", "-q", f.path});
            if (t < 0) return state.SkipWithError("exiftool failed");
            theirsMs += t;
            theirDisk += bench::childDiskBytes() - childBefore;
        }
        ++runs;
    }
    bench::reportRatio(state, "exiftool", oursMs, theirsMs, runs);
    const double files = double(runs) * double(f.photos.size());
    state.counters["disk_bytes_per_file"] = double(ourDisk) / files;
    if (!exiftool.isEmpty()) state.counters["exiftool_disk_bytes_per_file"] = double(theirDisk) / files;
}
BENCHMARK(BM_FolderMetadataFromDiskVsExiftool)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

static void BM_FolderMetadataWarm(benchmark::State& state) {
    Folder& f = folder();
    MetadataLoader loader;
    loadAll(loader, f);  // fills the cache file
    long long bytes = 0;
    for (auto _ : state) {
        const long long before = bench::bytesRead();
        loadAll(loader, f);
        bytes += bench::bytesRead() - before;
    }
    state.SetItemsProcessed(state.iterations() * f.photos.size());
    state.counters["bytes_read_per_file"] =
        double(bytes) / double(state.iterations() * f.photos.size());
}
BENCHMARK(BM_FolderMetadataWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// One file at a time on one thread, as the full view and the benchmark mode read.
static void BM_ReadOneFile(benchmark::State& state) {
    Folder& f = folder();
    size_t i = 0;
    for (auto _ : state) {
        const PhotoRef& p = f.photos[i++ % f.photos.size()];
        benchmark::DoNotOptimize(MetadataLoader::read(p->path, p->kind));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadOneFile)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
