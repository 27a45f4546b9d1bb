#pragma once
// The reference tools the benchmarks time beside our own code in the same run (djpeg,
// heif-convert, exiftool), whole processes as a user would run them, and the means to start
// each measurement with the files out of the page cache.
#include "MixedFolder.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

// The tool's path, or empty with a note on the benchmark when it is not installed.
inline QString tool(benchmark::State& state, const QString& name, const char* package) {
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        state.SetLabel(name.toStdString() + " not installed (" + package + "): no ratio");
    return path;
}

// Wall milliseconds of one run of the tool, its output thrown away; negative when it failed.
inline double runTool(const QString& path, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(path, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// Bytes this process has had fetched from the disk (/proc/self/io read_bytes), and those of
// the children it has waited for (their block input, in 512-byte blocks).
inline long long diskBytes() { return ioCounter("read_bytes:"); }
inline long long childDiskBytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (long long)usage.ru_inblock * 512;
}

// Drops every file under `folder` (or the one file) from the page cache, as after a reboot or
// on a card just put in. Written files are flushed first; only these files are dropped, not
// the whole machine's cache that colleagues' builds rely on.
inline void dropFromCache(const QString& path) {
    const auto drop = [](const QString& file) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    };
    if (QFileInfo(path).isFile()) return drop(path);
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) drop(it.next());
}

// Our time and the tool's, as counters and their ratio.
inline void reportRatio(benchmark::State& state, const char* tool, double ours, double theirs, int runs) {
    state.counters["ours_ms"] = ours / runs;
    if (theirs <= 0) return;
    state.counters[std::string(tool) + "_ms"] = theirs / runs;
    state.counters["ratio"] = ours / theirs;
}

// Times `ours` (in-process) and the tool on the same input by turns, so a busy machine weighs
// on both alike; the benchmark's own time is ours (register it with UseManualTime).
template <typename Ours>
void againstTool(benchmark::State& state, const QString& name, const char* package, const QStringList& arguments,
                 Ours&& ours) {
    const QString path = tool(state, name, package);
    double oursMs = 0, theirsMs = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ours();
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        oursMs += ms;
        if (!path.isEmpty()) {
            const double t = runTool(path, arguments);
            if (t < 0) {
                const std::string message = (name + " failed").toStdString();
                state.SkipWithError(message.c_str());
                return;
            }
            theirsMs += t;
        }
        ++runs;
    }
    reportRatio(state, name.toStdString().c_str(), oursMs, path.isEmpty() ? 0 : theirsMs, std::max(1, runs));
}

}  // namespace bench
