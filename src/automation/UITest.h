#pragma once
#include "library/PhotoItem.h"
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <vector>

class BrowserViewController;
class QDialog;

// "--uitest": drives one browser through a fixed list of named steps (UITestSteps) with key,
// mouse and wheel events posted the way real ones arrive (SyntheticEvents), and checks the
// browser's state after each: tagging, the grid sizes, the full view's zoom, pan and fill,
// the information panel, Shift-click runs, the wheel, the filmstrip limited to a selection,
// the colour filter, the name sort, Move to Bin with its question, the editing application
// and rename with undo. One line per check on standard error ("PASS  " or "FAIL  " and a
// sentence), then "UI test: all passed" or "UI test: N failed", and the application exits
// with 0 or 1. A run a signal stops ends with "UI test: stopped by SIGTERM" (or the signal
// it was) and 128 + the signal's number.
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
    // One step of the run.
    struct Step {
        const char* name;            // what it checks or does, for a reader of the table
        int waitMs;                  // before the step, after the previous one
        bool (*done)(UITest&);       // work started earlier has finished (null: none)
        void (*run)(UITest&);        // checks, then what the step does
    };

    // Starts a run on `browser`; the run lives until it ends the application.
    static void start(BrowserViewController& browser);
    // A signal stopped the run before it was done: says so, and returns the status the
    // program ends with.
    static int stoppedBySignal(int signal);
    // The desktop entry of the editing application the run opens a photo in (a stand-in
    // provided with the test folder's fixture).
    static QString editorEntry();

    // ---- What the steps use ----------------------------------------------------------
    // The browser under test; it is there while a step runs.
    BrowserViewController& browser() const { return *b; }
    // One "PASS  " or "FAIL  " line, one write.
    void check(bool passed, const QString& sentence);
    // A failure that is not a check: its own "FAIL  " line, counted the same way.
    void fail(const QString& sentence) { check(false, sentence); }
    // A key pressed in the browser's window.
    void press(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Sets the selection and the current photo directly, as a program would.
    void select(const std::vector<int>& items, int current);
    // The names of the photos shown, the first `first` of them (all for -1).
    QStringList visibleNames(int first) const;
    QStringList allNames() const;
    // The grid's selection, in order.
    std::vector<int> selectedItems() const;
    // A sheet on the browser's window: a shown dialog of it, modal for that window only.
    QDialog* attachedSheet() const;
    // The window that key presses go to now is `widget`'s.
    bool keysGoTo(const QWidget* widget) const;
    // Visible texts of the information panel whose frames overlap another's.
    int overlappingInfoLabels() const;

    // What the steps remember for later ones.
    struct Memory {
        PhotoRef tagged;
        int columnsBefore = 0;
        int cellWidthBefore = 0;
        QPoint panBefore;
        QStringList namesBeforeBin;
        int countBeforeBin = 0;
        QStringList namesBeforeRename;
    };
    Memory remembered;

private:
    explicit UITest(BrowserViewController& browser);
    void runStep(size_t index);
    void whenDone(size_t index, int waitedMs);
    void finish();

    QPointer<BrowserViewController> b;
    const std::vector<Step>& steps_;
    int failures_ = 0;
};
