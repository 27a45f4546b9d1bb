/*
 * Runs the step table as a chain of timers on the event loop: runStep waits out a step's pause,
 * whenDone polls until earlier work has finished, runs the step and schedules the next, and finish
 * reports the failures and ends the application. Nothing here blocks, so the browser can go on
 * handling posted input and its own work between steps. The steps get this object to send input,
 * read state, record checks and keep values for later steps. The browser is held weakly, since it
 * may close at any moment between two steps.
 */
#include "automation/UITest.h"
#include "automation/BrowserParts.h"
#include "automation/SyntheticEvents.h"
#include "automation/UITestSteps.h"
#include "browser/BrowserViewController.h"
#include "browser/FullView.h"
#include "browser/InfoPanel.h"
#include "controls/GridCollectionView.h"
#include "platform/ChildProcesses.h"
#include "platform/ErrorLine.h"
#include "platform/TerminationSignals.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <algorithm>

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
    // No one keeps this pointer: the constructor makes the application its parent, so the run does
    // not depend on the browser's lifetime.
    auto* run = new UITest(browser);
    run->runStep(0);
}

QString UITest::editorEntry() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/quillmoor-uitest-editor.desktop");
}

UITest::UITest(BrowserViewController& browser)
    : QObject(QCoreApplication::instance()), b(&browser), steps_(UITestSteps::all()) {}

void UITest::runStep(size_t index) {
    if (index >= steps_.size()) return;
    QTimer::singleShot(steps_[index].waitMs, this, [this, index] { whenDone(index, 0); });
}

void UITest::whenDone(size_t index, int waitedMs) {
    // Checked on every poll, before done or run can touch the browser.
    if (!b) {
        fail(QStringLiteral("the browser closed during the test"));
        return finish();
    }
    const Step& step = steps_[index];
    // Polled every 50 ms, an unfinished step is asked 400 times, at 0 to 19950 ms; at 20000 ms it
    // runs anyway and its checks show what is missing.
    if (step.done && waitedMs < doneLimitMs && !step.done(*this)) {
        QTimer::singleShot(donePollMs, this, [this, index, waitedMs] { whenDone(index, waitedMs + donePollMs); });
        return;
    }
    step.run(*this);
    if (index + 1 == steps_.size()) return finish();
    // The next pause starts only after this step has returned, so steps keep their order.
    runStep(index + 1);
}

void UITest::check(bool passed, const QString& sentence) {
    if (!passed) ++failures_;
    writeErrorLine((passed ? QByteArray("PASS  ") : QByteArray("FAIL  ")) + sentence.toUtf8() + '\n');
}

// The exit call only asks the event loop to stop, so control still returns to the caller.
void UITest::finish() {
    writeErrorLine(failures_ == 0 ? QByteArray("UI test: all passed\n")
                             : "UI test: " + QByteArray::number(failures_) + " failed\n");
    // Settings are written as they change; the event loop ends and main returns.
    QCoreApplication::exit(failures_ == 0 ? 0 : 1);
}

int UITest::stoppedBySignal(int signal) {
    writeErrorLine("UI test: stopped by " + TerminationSignals::name(signal).toUtf8() + '\n');
    return TerminationSignals::stoppedStatus(signal);
}

void UITest::press(int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    SyntheticEvents::pressKey(b->window(), Qt::Key(key), text, modifiers);
}

void UITest::select(const std::vector<int>& items, int current) {
    b->state->setSelection(items);
    b->state->setCurrent(current);
}

QStringList UITest::visibleNames(int first) const {
    QStringList names;
    for (const auto& p : b->state->visible()) {
        // A limit of 0 gives an empty list, and a negative one never stops the loop.
        if (first >= 0 && names.size() >= first) break;
        names << p->name;
    }
    return names;
}

QStringList UITest::allNames() const {
    QStringList names;
    for (const auto& p : b->state->all()) names << p->name;
    return names;
}

std::vector<int> UITest::selectedItems() const {
    std::vector<int> items = BrowserParts::grid(*b)->selectedItems();
    // Sorted so that a comparison does not depend on the order in which items were selected.
    std::sort(items.begin(), items.end());
    return items;
}

QDialog* UITest::attachedSheet() const {
    for (QDialog* d : b->window()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isVisible() && d->windowModality() == Qt::WindowModal) return d;
    return nullptr;
}

bool UITest::keysGoTo(const QWidget* widget) const {
    if (!widget) return false;
    // The same order as for posted keys: a modal widget comes before the active window. With
    // neither, the answer is false for a real widget.
    QWidget* top = QApplication::activeModalWidget();
    if (!top) top = QApplication::activeWindow();
    return top == widget->window();
}

int UITest::overlappingInfoLabels() const {
    const InfoPanel* info = BrowserParts::full(*b)->info;
    std::vector<QRect> frames;
    // Hidden and empty labels are skipped because they show nothing that could collide; the rest
    // are mapped to the panel so that labels with different parents compare.
    for (const QLabel* label : info->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            frames.push_back(QRect(label->mapTo(info, QPoint(0, 0)), label->size()));
    int overlapping = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = 0; j < frames.size(); ++j)
            if (i != j && frames[i].intersects(frames[j])) {
                ++overlapping;
                // Stopping at the first hit counts a label once however many it touches; two
                // labels that overlap each other give 2.
                break;
            }
    return overlapping;
}
