// Cold metadata of one file per format, as the browser reads it when a folder opens on a card
// just put in: the file is dropped from the page cache before every read. Reports the time
// and the bytes read per file, for the size and capture time (MetadataLoader::read) and for
// the information panel's rows (MetadataLoader::details).
#include "ReferenceTools.h"
#include "formats/FileNames.h"
#include "formats/MediaKind.h"
#include "library/MetadataLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const char* const samples[] = {
    "raw/cr2/Canon_EOS_350D_stripped.cr2",
    "raw/cr3/Canon_EOS_R6_pruned.CR3",
    "raw/nef/Nikon_D70_stripped.nef",
    "raw/rw2/Panasonic_DMC-LX3_stripped.rw2",
    "raw/raf/FujiFilm_FinePix_S5Pro_stripped.raf",
    "raw/dng/Canon_EOS_6D_lossy_reduced.dng",
    "raw/dng/Nikon_Z9_DX_overexposed_JXL.dng",
    "heic/Apple_iPhone7_o1.heic",
    "heic/Canon_EOS_R5.HIF",
    "heic/Samsung_Galaxy_S24FE_o6.heic",
    "jpeg/o3_Apple_iPhone5.jpg",
};

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// `what` reads the file at `path` once per iteration, the file out of the page cache each time.
template <typename Read>
void cold(benchmark::State& state, const QString& path, Read&& what) {
    double ms = 0;
    long long bytes = 0;
    for (auto _ : state) {
        bench::dropFromCache(path);
        const long long before = bench::bytesRead();
        QElapsedTimer timer;
        timer.start();
        what();
        const double t = timer.nsecsElapsed() / 1e6;
        bytes += bench::bytesRead() - before;
        ms += t;
        state.SetIterationTime(t / 1000);
    }
    state.counters["ms_per_file"] = ms / double(state.iterations());
    state.counters["bytes_read_per_file"] = double(bytes) / double(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const char* file : samples) {
        // A copy of our own, so dropping it from the cache touches nobody else's files.
        const QString name = FileNames::lastComponent(QString::fromLatin1(file));
        const QString path = scratch().filePath(name);
        QFile::copy(QStringLiteral(QUILLMOOR_TESTDATA "/") + file, path);
        const MediaKind kind = Formats::kind(FileNames::extension(name)).value_or(MediaKind::raw);
        const std::string label = name.toStdString();
        benchmark::RegisterBenchmark(("BM_ColdMetadataByFormat/" + label).c_str(), [=](benchmark::State& state) {
            cold(state, path, [&] { benchmark::DoNotOptimize(MetadataLoader::read(path, kind)); });
        })->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ColdDetailsByFormat/" + label).c_str(), [=](benchmark::State& state) {
            const PhotoItem photo(path, kind, 1, 1e9);
            cold(state, path, [&] { benchmark::DoNotOptimize(MetadataLoader::details(photo)); });
        })->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
