#pragma once
// What the scrolling benchmarks share: their frame times (the wall time of each frame,
// and the main thread's own processor time in it: on a loaded machine the first includes
// waiting for a core, the second is what the frame costs) and their start with cold caches.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <string>
#include <vector>

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Frames {
    std::vector<double> ms, cpu;
    static void put(benchmark::State& state, const char* name, std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        auto at = [&v](double q) { return v[std::min(v.size() - 1, size_t(q * v.size()))]; };
        double sum = 0;
        for (double m : v) sum += m;
        const std::string n(name);
        state.counters[n + "_mean"] = sum / v.size();
        state.counters[n + "_p50"] = at(0.5);
        state.counters[n + "_p99"] = at(0.99);
        state.counters[n + "_max"] = v.back();
        state.counters[n + "_over16"] = double(std::count_if(v.begin(), v.end(), [](double m) { return m > 16; }));
    }
    void report(benchmark::State& state) {
        state.counters["frames"] = double(ms.size());
        put(state, "wall_ms", ms);
        put(state, "cpu_ms", cpu);
    }
};

// Runs the benchmarks with private settings and caches, so the thumbnail caches start cold.
inline int runWithColdCaches(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + "/quillmoor-bench-home-XXXXXX");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
