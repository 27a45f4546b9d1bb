#pragma once
#include "library/PhotoItem.h"
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class BrowserViewController;
class QDialog;

// "--uitest": drives one browser through a fixed list of steps with key, mouse and wheel
// events posted the way real ones arrive (SyntheticEvents), and checks the browser's state
// after each: tagging, the grid sizes, the full view's zoom, pan and fill, the information
// panel, Shift-click runs, the wheel, the filmstrip limited to a selection, the colour
// filter, the name sort, Move to Bin with its question, the editing application and rename
// with undo. One line per check on standard error ("PASS  " or "FAIL  " and a sentence),
// then "UI test: all passed" or "UI test: N failed", and the application exits with 0 or 1.
//
// It changes the folder it runs on (a photo and its sidecar go to the Bin, three photos are
// renamed and renamed back) and the settings, so the program starts it only on a folder
// given with "--open".
//
// Each step waits its fixed time, and then, where the step before started work that runs
// on its own (a sidecar write, a decode, a launch), until that work has finished, within a
// generous limit; a failed check never stops or reorders the run. Main thread only.
class UITest : public QObject {
public:
    // Starts a run on `browser`; the run lives until it ends the application.
    static void start(BrowserViewController& browser);
    // The desktop entry of the editing application the run opens a photo in (a stand-in
    // provided with the test folder's fixture).
    static QString editorEntry();

private:
    struct Step {
        int waitMs;                  // before the step, after the previous one
        std::function<bool()> done;  // work started earlier has finished (empty: none)
        std::function<void()> run;   // checks, then what the step does
    };

    explicit UITest(BrowserViewController& browser);
    std::vector<Step> steps();
    void runStep(size_t index);
    void whenDone(size_t index, int waitedMs);
    void finish();

    // One "PASS  " or "FAIL  " line, one write.
    void check(bool passed, const QString& sentence);
    // A failure that is not a check: its own "FAIL  " line, counted the same way.
    void fail(const QString& sentence) { check(false, sentence); }

    // Helpers of the steps (UITestSteps.cpp).
    void press(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void select(const std::vector<int>& items, int current);
    QStringList visibleNames(int first) const;
    QStringList allNames() const;
    std::vector<int> selectedItems() const;
    QDialog* attachedSheet() const;
    bool keysGoTo(const QWidget* widget) const;
    int overlappingInfoLabels() const;

    QPointer<BrowserViewController> b;
    std::vector<Step> steps_;
    int failures_ = 0;

    // What the steps remember for later ones.
    PhotoRef tagged;
    int columnsBefore = 0;
    int cellWidthBefore = 0;
    QPoint panBefore;
    QStringList namesBeforeBin;
    int countBeforeBin = 0;
    QStringList namesBeforeRename;
};
