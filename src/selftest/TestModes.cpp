#include "selftest/TestModes.h"
#include "selftest/Bench.h"
#include "selftest/ImportCardTest.h"
#include "selftest/SelfTest.h"
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

namespace TestModes {
namespace {
// Library chatter must not reach the mode's own output.
void silenceLibraries() {
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}
}  // namespace

std::optional<int> runIfRequested(int argc, char** argv, const QStringList& args) {
    const bool selftest = args.contains(QStringLiteral("--selftest"));
    const bool importTest = args.contains(QStringLiteral("--import-test"));
    const qsizetype bench = args.indexOf(QStringLiteral("--bench"));
    const bool benchWithFolder = bench >= 0 && bench + 1 < args.size();
    if (!selftest && !importTest && !benchWithFolder) return std::nullopt;

    // Images are drawn in some checks: a GUI application on the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    silenceLibraries();
    QGuiApplication app(argc, argv);
    int status = 0;
    if (selftest) {
        status = SelfTest::run() ? 0 : 1;
    } else if (importTest) {
        status = ImportCardTest::run(args) ? 0 : 1;
    } else {
        // A relative folder is taken from the current directory.
        Bench::run(QDir::cleanPath(QDir::current().absoluteFilePath(args[bench + 1])));
        status = 0;
    }
    std::fflush(stdout);
    return status;
}
}  // namespace TestModes
