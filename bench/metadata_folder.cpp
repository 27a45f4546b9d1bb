// Metadata of a folder of 2,000 mixed camera files through the loader: cold (no cache
// file: every file is read) and warm (every file a cache hit; only the sidecars are read).
#include "MixedFolder.h"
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
