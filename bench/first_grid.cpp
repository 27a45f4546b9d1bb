// Start-up to the first grid painted with its thumbnails: 2,000 JPEGs whose thumbnails are in
// the disk cache and whose files are in the page cache (a warm start). Each run is a fresh
// process forked before Qt starts, so nothing is held in memory from the run before; it
// counts from the fork (the application object, the window, the folder read, the visible
// cells filled from the disk cache and painted) and leaves out what precedes main(), which
// bench/startup.sh times as "time to main()". Reported in milliseconds.
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "controls/GridCell.h"
#include "controls/GridCollectionView.h"
#include "library/Prefs.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int photos = 2000;

// Hard links of one phone JPEG: every path is its own photo to the caches.
void makeShoot(const QString& folder) {
    const QString first = folder + "/IMG_0000.jpg";
    QFile::copy(QStringLiteral(QUILLMOOR_TESTDATA "/jpeg/o3_Apple_iPhone5.jpg"), first);
    for (int i = 1; i < photos; ++i) {
        const QString name = folder + QString("/IMG_%1.jpg").arg(i, 4, 10, QChar('0'));
        if (::link(first.toLocal8Bit().constData(), name.toLocal8Bit().constData()) != 0) QFile::copy(first, name);
    }
}

// In a child: the application, a browser on `folder`, and the wait until every cell on
// screen holds its thumbnail and the grid has painted. Its milliseconds go to `out`.
[[noreturn]] void openOnce(const QString& folder, int out, const QElapsedTimer& sinceFork) {
    int argc = 1;
    char name[] = "bench_first_grid";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Prefs::shared().setSortKey(SortKey::name);
    auto* controller = new BrowserWindowController(folder, ViewMode::grid, QSizeF(1440, 900));
    controller->showWindow();
    GridCollectionView* grid = controller->browser->grid;
    const bool filled = QTest::qWaitFor([grid] {
        const std::vector<int> shown = grid->visibleItems();
        return !shown.empty() && std::all_of(shown.begin(), shown.end(), [grid](int item) {
            const auto cell = grid->cellForItem(item);
            return cell && cell->hasPicture();
        });
    }, 30000);
    grid->viewport()->repaint();
    const double ms = filled ? sinceFork.nsecsElapsed() / 1e6 : -1;
    (void)!::write(out, &ms, sizeof ms);
    ::_exit(0);
}

double forkAndOpen(const QString& folder) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    QElapsedTimer sinceFork;
    sinceFork.start();
    const pid_t child = ::fork();
    if (child == 0) openOnce(folder, pipeEnds[1], sinceFork);
    ::close(pipeEnds[1]);
    double ms = -1;
    if (::read(pipeEnds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    return ms;
}
}  // namespace

static void BM_FirstGridPaintedWarm(benchmark::State& state) {
    // A shoot in the private home's Pictures, as a photographer keeps one: the sidebar then
    // reveals it among a handful of folders, not among whatever the temporary folder holds.
    const QString shoot = QDir::homePath() + QStringLiteral("/Pictures/Shoot");
    QDir().mkpath(shoot);
    makeShoot(shoot);
    forkAndOpen(shoot);  // fills the disk cache and the page cache
    for (auto _ : state) {
        const double ms = forkAndOpen(shoot);
        if (ms < 0) state.SkipWithError("the grid never showed its thumbnails");
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_FirstGridPaintedWarm)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Private settings and caches for the whole run; no application object in this process, so
// every child starts Qt afresh.
int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + "/quillmoor-bench-home-XXXXXX");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
