// Thumbnails per second through the image pipeline on all cores, for a folder of mixed
// camera files (every sample twenty times over): cold (decoded, written to an empty disk
// cache) and from the disk cache of an earlier run (a new launch: memory cache empty).
#include "MixedFolder.h"
#include "imaging/ImagePipeline.h"
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int fileCount = 540;

using Folder = bench::MixedFolder;

Folder& folder() {
    static Folder f(fileCount);
    return f;
}

// Asks for every thumbnail and waits for every answer; returns how many had an image.
int thumbnailsOf(ImagePipeline& pipeline, const std::vector<PhotoRef>& photos) {
    int answered = 0;
    int images = 0;
    for (const PhotoRef& p : photos)
        pipeline.thumbnail(p, QueuePriority::normal, [&](const QImage& image) {
            ++answered;
            if (!image.isNull()) ++images;
        });
    while (answered < int(photos.size())) {
        pipeline.waitForIdle();
        QCoreApplication::processEvents();
    }
    return images;
}

}  // namespace

static void BM_ThumbnailsCold(benchmark::State& state) {
    Folder& f = folder();
    int images = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir disk;
        {
            state.ResumeTiming();
            ImagePipeline pipeline(ImagePipeline::defaultDecode(), disk.path());
            images = thumbnailsOf(pipeline, f.photos);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.photos.size());
    state.counters["with_image"] = images;
    state.counters["threads"] = ImagePipeline::thumbThreads();
}
BENCHMARK(BM_ThumbnailsCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_ThumbnailsFromDiskCache(benchmark::State& state) {
    Folder& f = folder();
    QTemporaryDir disk;
    {
        ImagePipeline first(ImagePipeline::defaultDecode(), disk.path());
        thumbnailsOf(first, f.photos);
    }
    for (auto _ : state) {
        ImagePipeline pipeline(ImagePipeline::defaultDecode(), disk.path());
        thumbnailsOf(pipeline, f.photos);
    }
    state.SetItemsProcessed(state.iterations() * f.photos.size());
}
BENCHMARK(BM_ThumbnailsFromDiskCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
