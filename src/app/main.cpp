#include "app/AppDelegate.h"
#include "app/DisplayStart.h"
#include "app/LaunchAnswer.h"
#include "app/LaunchOptions.h"
#include "app/SingleInstance.h"
#include "controls/DarkAppearance.h"
#include "library/Storage.h"
#include "platform/TerminationSignals.h"
#include "platform/update/Relaunch.h"
#include "selftest/TestModes.h"
#include <QApplication>
#include <QImageReader>
#include <QStringList>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    // Our switches are read from a copy taken before Qt sees (and may swallow) them.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    const LaunchOptions options = LaunchOptions::parse(args);
    // Help, the version and a command line that cannot be read are answered before
    // anything starts: no display, no setting, no running copy is needed.
    if (auto status = LaunchAnswer::give(options)) return *status;
    if (auto status = TestModes::runIfRequested(argc, argv, options.testModes)) return *status;
    // The UI test bins and renames photos of the folder it runs on: never one the user did
    // not name (the last folder, Pictures).
    if (options.runsUITest() && !options.folder) {
        std::fputs("FAIL  the UI test runs only on a folder given with --open\n", stderr);
        return 1;
    }

    // Without a display the run ends here, in one line, before any setting is written.
    const std::unique_ptr<QApplication> app = DisplayStart::open(argc, argv);
    Migration::fromWisp();
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QApplication::setDesktopFileName(QStringLiteral("quillmoor"));
    QImageReader::setAllocationLimit(2048);  // megabytes: 100-megapixel photos decode
    DarkAppearance::apply(*app);

    // One copy per user: a plain launch hands over to a running copy, with the card or
    // folder it was given. Automated runs keep to themselves and never answer for the
    // user's own copy either.
    const bool alone = options.automated;
    int status = 0;
    {
        SingleInstance instance;
        if (!alone && SingleInstance::handOver(options.cardOrFolder)) return 0;

        AppDelegate delegate(options, options.importPreviewOptions);
        // Asked to end by the system, Ctrl-C or a closed terminal, the program stops its work
        // in order first.
        TerminationSignals ending;
        int endedBy = 0;  // the first signal that asked
        QObject::connect(&ending, &TerminationSignals::received, &delegate, [&delegate, &endedBy](int signal) {
            if (endedBy == 0) endedBy = signal;
            delegate.quitGuard().stopAndQuit();
        });
        if (!alone)
            instance.listen([&delegate](const std::optional<QString>& cardOrFolder) {
                if (cardOrFolder) delegate.openCardOrFolder(*cardOrFolder);
                else delegate.raiseFrontWindow();
            });
        QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
        status = app->exec();
        if (endedBy != 0) status = delegate.statusAfterSignal(endedBy, status);
    }
    // An update that replaced the program starts it again, now that this copy's socket is
    // closed and the new copy will not hand over to it.
    Relaunch::startIfRequested();
    return status;
}
