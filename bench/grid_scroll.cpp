// Main-thread frame times of the thumbnail grid scrolled from top to bottom through
// 10,000 photos with cold caches, and of stepping to a prefetched photo in the full view.
// Each benchmark makes one pass and reports its frame times as counters (milliseconds).
#include "ScrollBench.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "browser/FullView.h"
#include "controls/GridCollectionView.h"
#include "imaging/ImagePipeline.h"
#include "library/Prefs.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <unistd.h>

namespace {
// QUILLMOOR_BENCH_PHOTOS makes a smaller folder for a quick look.
const int photos = qEnvironmentVariableIntValue("QUILLMOOR_BENCH_PHOTOS") > 0
                       ? qEnvironmentVariableIntValue("QUILLMOOR_BENCH_PHOTOS")
                       : 10000;
constexpr int pixelsPerFrame = 120;  // a fast flick: 7,200 points a second at 60 frames

// 10,000 hard links of one phone JPEG: every path is its own photo to the caches.
QString shoot(const QTemporaryDir& dir) {
    const QString source = QStringLiteral(QUILLMOOR_TESTDATA "/jpeg/o3_Apple_iPhone5.jpg");
    const QString first = dir.filePath("IMG_00000.jpg");
    QFile::copy(source, first);
    for (int i = 1; i < photos; ++i) {
        const QString name = dir.filePath(QString("IMG_%1.jpg").arg(i, 5, 10, QChar('0')));
        if (::link(first.toLocal8Bit().constData(), name.toLocal8Bit().constData()) != 0) QFile::copy(first, name);
    }
    return dir.path();
}

BrowserWindowController* openBrowser(const QString& folder) {
    Prefs::shared().setSortKey(SortKey::name);
    auto* controller = new BrowserWindowController(folder, ViewMode::grid, QSizeF(1440, 900));
    controller->showWindow();
    QTest::qWaitForWindowExposed(controller->window());
    QTest::qWaitFor([controller] { return controller->browser->state->visible().size() == size_t(photos); }, 60000);
    return controller;
}

// The browser's thumbnail grid: the filmstrip is its other, horizontal, collection view.
GridCollectionView* gridOf(const QWidget& browser) {
    for (auto* view : browser.findChildren<GridCollectionView*>())
        if (view->direction() == GridCollectionView::Direction::vertical) return view;
    return nullptr;
}
}  // namespace

static void BM_ScrollGridTopToBottomCold(benchmark::State& state) {
    QTemporaryDir dir;
    auto* controller = openBrowser(shoot(dir));
    GridCollectionView* grid = gridOf(*controller->browser);
    QScrollBar* bar = grid->verticalScrollBar();
    Frames frames;
    for (auto _ : state) {
        bar->setValue(0);
        QCoreApplication::processEvents();
        QElapsedTimer frame;
        for (int y = 0; y <= bar->maximum(); y += pixelsPerFrame) {
            frame.start();
            const double cpu0 = threadCpuMs();
            bar->setValue(y);
            // What the main thread does in one frame: thumbnails that arrived are put
            // into their cells, then the grid is painted.
            QCoreApplication::processEvents();
            grid->viewport()->repaint();
            frames.ms.push_back(frame.nsecsElapsed() / 1e6);
            frames.cpu.push_back(threadCpuMs() - cpu0);
        }
    }
    frames.report(state);
    state.counters["columns"] = grid->columns();
    delete controller;
}
BENCHMARK(BM_ScrollGridTopToBottomCold)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_StepToPrefetchedPhoto(benchmark::State& state) {
    QTemporaryDir dir;
    auto* controller = openBrowser(shoot(dir));
    BrowserViewController* b = controller->browser;
    b->state->setSelection({0});
    b->state->setCurrent(0);
    b->state->setMode(ViewMode::full);
    const FullView* full = b->findChild<FullView*>();
    Frames frames;
    int previewShownAtOnce = 0;
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) {
            // Let the prefetch of the next photo finish, as it does while the user looks.
            ImagePipeline::shared().waitForIdle();
            QCoreApplication::processEvents();
            QElapsedTimer frame;
            frame.start();
            const double cpu0 = threadCpuMs();
            b->actions->run(BrowserCommand::nextPhoto);
            // What changed is painted: the photo, the filmstrip's selection, the bars.
            QCoreApplication::processEvents();
            frames.ms.push_back(frame.nsecsElapsed() / 1e6);
            frames.cpu.push_back(threadCpuMs() - cpu0);
            if (!full->image.isNull()) ++previewShownAtOnce;
        }
    }
    frames.report(state);
    state.counters["preview_in_first_frame"] = previewShownAtOnce;
    delete controller;
}
BENCHMARK(BM_StepToPrefetchedPhoto)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWithColdCaches(argc, argv); }
