// Time to a 448-pixel thumbnail of each HEIC sample in-process, against heif-convert making a
// JPEG of the same file, by turns; and a full-size decode of each.
#include "ReferenceTools.h"
#include "imaging/Decoder.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each benchmark argument picks one sample by its place in the name-sorted list, so an index means
// the same file in both benchmarks. The thumbnail benchmark hands its decode to againstTool, which
// alternates it with the external converter and reports the ratio. The full decode is timed alone,
// with no size limit passed.
constexpr int thumbPixels = 448;

QStringList heicSamples() {
    QStringList out;
    const QDir dir(QStringLiteral(QUILLMOOR_TESTDATA) + "/heic");
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) out << dir.filePath(name);
    return out;
}

void thumbnailVsHeifConvert(benchmark::State& state, int index) {
    const QStringList samples = heicSamples();
    // The registered range is fixed at 0 to 3, whatever number of samples the folder holds.
    if (index >= samples.size()) return state.SkipWithError("sample missing");
    const QString path = samples[index];
    state.SetLabel(QFileInfo(path).fileName().toStdString());
    // Shared by all the runs, which write the same out.jpg in turn.
    static QTemporaryDir out;
    bench::againstTool(state, "heif-convert", "libheif-examples", {path, out.filePath("out.jpg")}, [&] {
        const DecodedImage d = Decoder::decode(path, MediaKind::heic, std::nullopt, thumbPixels);
        if (d.image.isNull()) std::abort();
        benchmark::DoNotOptimize(d.image.constBits());
    });
}

}  // namespace

static void BM_HeicThumbnailVsHeifConvert(benchmark::State& s) { thumbnailVsHeifConvert(s, int(s.range(0))); }
// againstTool sets each iteration's time itself; without UseManualTime the converter's run would
// be counted as ours.
BENCHMARK(BM_HeicThumbnailVsHeifConvert)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

static void BM_HeicFullDecode(benchmark::State& s) {
    const QString path = heicSamples().value(int(s.range(0)));
    s.SetLabel(QFileInfo(path).fileName().toStdString());
    for (auto _ : s) benchmark::DoNotOptimize(Decoder::decode(path, MediaKind::heic, std::nullopt, std::nullopt).image.constBits());
}
BENCHMARK(BM_HeicFullDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
