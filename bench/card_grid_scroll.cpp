// Main-thread frame times of the import window's card grid scrolled from top to bottom
// through 5,000 photos of a card with cold caches, in two sections. One pass; the frame
// times are reported as counters (milliseconds).
#include "ScrollBench.h"
#include "imaging/ImagePipeline.h"
#include "importwindow/CardGrid.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {
// QUILLMOOR_BENCH_PHOTOS makes a smaller card for a quick look.
const int photos = qEnvironmentVariableIntValue("QUILLMOOR_BENCH_PHOTOS") > 0
                       ? qEnvironmentVariableIntValue("QUILLMOOR_BENCH_PHOTOS")
                       : 5000;
constexpr int pixelsPerFrame = 120;  // a fast flick: 7,200 points a second at 60 frames

// A card of hard links of one phone JPEG; the first tenth counts as imported earlier.
ImportPlan card(const QTemporaryDir& dir) {
    ImportPlan plan;
    const QString first = dir.filePath("IMG_00000.JPG");
    QFile::copy(QStringLiteral(QUILLMOOR_TESTDATA "/jpeg/o3_Apple_iPhone5.jpg"), first);
    ImportTarget main;
    for (int i = 0; i < photos; ++i) {
        const QString name = QString("IMG_%1.JPG").arg(i, 5, 10, QChar('0'));
        const QString path = dir.filePath(name);
        if (i > 0 && ::link(first.toLocal8Bit().constData(), path.toLocal8Bit().constData()) != 0) QFile::copy(first, path);
        plan.files.push_back({path, name, QFile(path).size(), double(1795000000 + i), {}});
        if (i < photos / 10) main.present.insert(i);
        else main.names.insert(i, name);
    }
    plan.targets = {main};
    return plan;
}
}  // namespace

static void BM_ScrollCardGridTopToBottomCold(benchmark::State& state) {
    QTemporaryDir dir;
    const ImportPlan plan = card(dir);
    CardGrid grid;
    grid.resize(639, 640);  // the right pane of the 1200 x 800 window
    grid.show();
    QTest::qWaitForWindowExposed(&grid);
    grid.showSections(plan, GridSections::build(plan, GridSections::all));
    QScrollBar* bar = grid.verticalScrollBar();
    Frames frames;
    for (auto _ : state) {
        for (int y = 0; y <= bar->maximum(); y += pixelsPerFrame) {
            QElapsedTimer frame;
            frame.start();
            const double cpu0 = threadCpuMs();
            bar->setValue(y);
            // One frame of the main thread: pictures that arrived go into their cells,
            // then the grid is painted.
            QCoreApplication::processEvents();
            grid.viewport()->repaint();
            frames.ms.push_back(frame.nsecsElapsed() / 1e6);
            frames.cpu.push_back(threadCpuMs() - cpu0);
        }
    }
    frames.report(state);
    state.counters["columns"] = grid.columns();
}
BENCHMARK(BM_ScrollCardGridTopToBottomCold)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWithColdCaches(argc, argv); }
