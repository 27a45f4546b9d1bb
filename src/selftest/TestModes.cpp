#include "selftest/TestModes.h"
#include "selftest/Bench.h"
#include "selftest/ImportCardTest.h"
#include "selftest/SelfTest.h"
#include <QCoreApplication>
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

std::optional<int> runIfRequested(int argc, char** argv, const Request& request) {
    if (!request.selftest && !request.importTest && !request.benchFolder) return std::nullopt;

    // Images are drawn in some checks: a GUI application on the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    silenceLibraries();
    QGuiApplication app(argc, argv);
    int status = 0;
    if (request.selftest) {
        status = SelfTest::run() ? 0 : 1;
    } else if (request.importTest) {
        status = ImportCardTest::run(*request.importTest) ? 0 : 1;
    } else {
        Bench::run(*request.benchFolder);
        status = 0;
    }
    std::fflush(stdout);
    return status;
}
}  // namespace TestModes
