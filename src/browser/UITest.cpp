#include "browser/UITest.h"
#include "browser/BrowserViewController.h"
#include "platform/ChildProcesses.h"
#include "platform/ErrorLine.h"
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {
// How long a step waits beyond its own pause for work still running, and how often it looks.
constexpr int doneLimitMs = 20'000;
constexpr int donePollMs = 50;
}  // namespace

void UITest::start(BrowserViewController& browser) {
    // The editing application is started detached; as the reaper of orphaned descendants
    // this process can find it, and end exactly it, afterwards.
    ChildProcesses::adoptOrphans();
    // Keys act in the active window, typed or posted: the browser's window is brought forward.
    browser.window()->raise();
    browser.window()->activateWindow();
    auto* run = new UITest(browser);
    run->steps_ = run->steps();
    run->runStep(0);
}

QString UITest::editorEntry() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/quillmoor-uitest-editor.desktop");
}

UITest::UITest(BrowserViewController& browser) : QObject(QCoreApplication::instance()), b(&browser) {}

void UITest::runStep(size_t index) {
    if (index >= steps_.size()) return;
    QTimer::singleShot(steps_[index].waitMs, this, [this, index] { whenDone(index, 0); });
}

void UITest::whenDone(size_t index, int waitedMs) {
    if (!b) {
        fail(QStringLiteral("the browser closed during the test"));
        return finish();
    }
    const Step& step = steps_[index];
    if (step.done && waitedMs < doneLimitMs && !step.done()) {
        QTimer::singleShot(donePollMs, this, [this, index, waitedMs] { whenDone(index, waitedMs + donePollMs); });
        return;
    }
    step.run();
    if (index + 1 == steps_.size()) return finish();
    runStep(index + 1);
}

void UITest::check(bool passed, const QString& sentence) {
    if (!passed) ++failures_;
    writeErrorLine((passed ? QByteArray("PASS  ") : QByteArray("FAIL  ")) + sentence.toUtf8() + '\n');
}

void UITest::finish() {
    writeErrorLine(failures_ == 0 ? QByteArray("UI test: all passed\n")
                             : "UI test: " + QByteArray::number(failures_) + " failed\n");
    // Settings are written as they change; the event loop ends and main returns.
    QCoreApplication::exit(failures_ == 0 ? 0 : 1);
}
