// Start-up to the first grid painted with its thumbnails: 2,000 JPEGs whose thumbnails are in
// the disk cache and whose files are in the page cache (a warm start). Each run starts this
// program afresh as its own process, linked as the application is, so it counts the whole
// start as a photographer meets it: loading the libraries, the application object, the
// window, the folder read and the visible cells filled from the disk cache and painted.
// Reported in milliseconds.
#include "browser/BrowserViewController.h"
#include "browser/BrowserWindow.h"
#include "browser/BrowserWindowController.h"
#include "controls/GridCell.h"
#include "controls/GridCollectionView.h"
#include "library/Prefs.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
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

double monotonicMs() {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Hands each paint of the grid on to the grid and then reports it: after a paint, every cell
// holding its picture has been painted with it, since pictures only arrive between paints.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* viewport, std::function<void()> painted) : painted_(std::move(painted)) {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_) return false;
        inside_ = true;
        QCoreApplication::sendEvent(watched, event);
        inside_ = false;
        painted_();
        return true;
    }

private:
    std::function<void()> painted_;
    bool inside_ = false;
};

// Runs `done` when the event posted to it arrives.
class FrameDone : public QObject {
public:
    explicit FrameDone(std::function<void()> done) : done_(std::move(done)) {}
    bool posted = false;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        done_();
        return true;
    }

private:
    std::function<void()> done_;
};

// In the child: the application and a browser on `folder`, run by the application's own
// event loop until the grid paints a frame in which every cell on screen shows its
// thumbnail. The moment that frame has gone to the display goes to `out`.
int openOnce(const QString& folder, int out) {
    int argc = 1;
    char name[] = "bench_first_grid";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Prefs::shared().setSortKey(SortKey::name);
    auto* controller = new BrowserWindowController(folder, ViewMode::grid, QSizeF(1440, 900));
    // The thumbnail grid: the filmstrip is the browser's other, horizontal, collection view.
    GridCollectionView* grid = nullptr;
    for (auto* view : controller->browser->findChildren<GridCollectionView*>())
        if (view->direction() == GridCollectionView::Direction::vertical) grid = view;
    if (!grid) ::_exit(1);
    double at = -1;
    FrameDone flushed([&at] {
        at = monotonicMs();
        QCoreApplication::quit();
    });
    PaintWatch watch(grid->viewport(), [grid, &flushed] {
        const std::vector<int> shown = grid->visibleItems();
        const bool filled = !shown.empty() && std::all_of(shown.begin(), shown.end(), [grid](int item) {
            const auto cell = grid->cellForItem(item);
            return cell && cell->hasPicture();
        });
        // The window's frame goes to the display as soon as its paint is done: the clock
        // stops at the first event after it, ahead of anything posted before.
        if (filled && !flushed.posted) {
            flushed.posted = true;
            QCoreApplication::postEvent(&flushed, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
    });
    QTimer::singleShot(30000, [] { QCoreApplication::quit(); });
    controller->showWindow();
    app.exec();
    (void)!::write(out, &at, sizeof at);
    ::_exit(0);
}

// Starts this program afresh, as a photographer starts the application, and returns the
// milliseconds from the start to the first grid painted with its thumbnails.
double startAndOpen(const QString& folder) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const QByteArray folderArg = folder.toLocal8Bit();
    const QByteArray fdArg = QByteArray::number(pipeEnds[1]);
    const double start = monotonicMs();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        char open[] = "--open-once";
        char* argv[] = {open, open, const_cast<char*>(folderArg.constData()), const_cast<char*>(fdArg.constData()),
                        nullptr};
        ::execv("/proc/self/exe", argv);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    double at = -1;
    if (::read(pipeEnds[0], &at, sizeof at) != sizeof at) at = -1;
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    return at < 0 ? -1 : at - start;
}
}  // namespace

static void BM_FirstGridPaintedWarm(benchmark::State& state) {
    // A shoot in the private home's Pictures, as a photographer keeps one: the sidebar then
    // reveals it among a handful of folders, not among whatever the temporary folder holds.
    const QString shoot = QDir::homePath() + QStringLiteral("/Pictures/Shoot");
    QDir().mkpath(shoot);
    makeShoot(shoot);
    startAndOpen(shoot);  // fills the disk cache and the page cache
    for (auto _ : state) {
        const double ms = startAndOpen(shoot);
        if (ms < 0) state.SkipWithError("the grid never showed its thumbnails");
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_FirstGridPaintedWarm)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Private settings and caches for the whole run.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--open-once") == 0)
        return openOnce(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    QTemporaryDir home(QDir::tempPath() + "/quillmoor-bench-home-XXXXXX");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop's display server runs on between two starts of the program. An X server left
    // without clients resets itself instead (Xvfb's default), and the next start would wait
    // for that restart: this process stays connected to the display for the whole run. Every
    // start is still a fresh process of its own (exec).
    std::optional<QGuiApplication> display;
    if (qgetenv("QT_QPA_PLATFORM") == "xcb") display.emplace(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
