// Memory with a folder of very large images: sixteen valid 15000 x 15000 PNGs (flat colour,
// about 1 MB each on disk, 900 MB each decoded) through the image pipeline as the browser asks
// for them: every thumbnail at once, the screen previews of four, then the full-resolution
// image of one. Reports the resident memory above the start, sampled every 5 ms while the
// pipeline works, the most the pixel budget held, and how long the first screen preview took.
// QUILLMOOR_HUGE_SIDE and QUILLMOOR_HUGE_COUNT change the side and the number of files.
#include "MixedFolder.h"
#include "imaging/ImagePipeline.h"
#include "imaging/PixelBudget.h"
#include "library/PhotoItem.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

int setting(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toInt();
}

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Samples the resident memory on a thread of its own until stopped.
class PeakMeter {
public:
    PeakMeter() : thread_([this] {
          while (!stop_) {
              peak_ = std::max(peak_.load(), residentMB());
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
      }) {}
    double stop() {
        stop_ = true;
        thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> peak_{0};
    std::thread thread_;
};

std::vector<PhotoRef> hugeFolder(const QTemporaryDir& dir, int side, int count) {
    const QString first = dir.filePath("scan_00.png");
    {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(QColor(90, 110, 130));
        QImageWriter writer(first, "png");
        writer.write(image);
    }  // freed before the measuring starts
    std::vector<PhotoRef> photos;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("scan_%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (i > 0) QFile::copy(first, path);
        photos.push_back(makePhoto(path, MediaKind::png, QFileInfo(path).size(), 0));
    }
    return photos;
}

void waitFor(ImagePipeline& pipeline, const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pipeline.waitForIdle();
    QCoreApplication::processEvents();
}

}  // namespace

static void BM_HugeImagesFolder(benchmark::State& state) {
    const int side = setting("QUILLMOOR_HUGE_SIDE", 15000);
    const int count = setting("QUILLMOOR_HUGE_COUNT", 16);
    QTemporaryDir dir, disk;
    const std::vector<PhotoRef> photos = hugeFolder(dir, side, count);
    for (auto _ : state) {
        const double start = residentMB();
        PeakMeter meter;
        {
            ImagePipeline pipeline(ImagePipeline::defaultDecode(), disk.path());
            int thumbs = 0, previews = 0, fulls = 0;
            QElapsedTimer clock;
            clock.start();
            for (const PhotoRef& p : photos)
                pipeline.thumbnail(p, QueuePriority::normal, [&](const QImage&) { ++thumbs; });
            // The full view opens on one photo while the thumbnails are under way.
            pipeline.preview(photos.front(), 3400, QueuePriority::veryHigh, [&](const QImage&, double) {
                state.counters["first_preview_s"] = clock.elapsed() / 1000.0;
                ++previews;
            });
            for (int i = 1; i < std::min(4, count); ++i)
                pipeline.preview(photos[size_t(i)], 3400, QueuePriority::veryHigh,
                                 [&](const QImage&, double) { ++previews; });
            waitFor(pipeline, [&] { return thumbs == count && previews == std::min(4, count); });
            QSize fullSize;
            pipeline.full(photos.back(), [&](const QImage& image, double) {
                fullSize = image.size();
                ++fulls;
            });
            waitFor(pipeline, [&] { return fulls == 1; });
            state.counters["full_side"] = fullSize.width();
        }
        state.counters["peak_rss_above_start_MB"] = meter.stop() - start;
    }
    state.counters["files"] = count;
    state.counters["side"] = side;
    state.counters["budget_MB"] = double(PixelBudget::shared().limit()) / (1 << 20);
    state.counters["budget_peak_MB"] = double(PixelBudget::shared().peak()) / (1 << 20);
}
BENCHMARK(BM_HugeImagesFolder)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::isolateUserFolders(home);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
