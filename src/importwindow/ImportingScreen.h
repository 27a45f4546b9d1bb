#pragma once
#include "importwindow/ImportProgress.h"
#include <QWidget>

class FlatButton;
class ImportWindowController;
class LedgerTable;
class OneLineLabel;
class ProgressLine;

// The screen while an import runs: how many photos, when it started and how long it has
// left, three counters (copied, checked, problems), the overall progress, the ledger with
// one row per file and where it stands on each drive, whether the computer is kept awake,
// and Stop. It shows the controller's state when asked, and follows whether the computer
// is kept awake by itself; Stop goes to the controller. Main thread.
class ImportingScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImportingScreen(ImportWindowController& controller);

    void reload(int file);    // the row of one file
    void scrollTo(int file);  // the file being copied, with a few rows either side
    void refreshCounts(const ImportProgress::Counts& counts);
    void updateProgress();    // the bar and the line under the title
    void markStopping();
    QString awakeText() const;

    LedgerTable* ledger() const { return ledger_; }
    QString subText() const;
    double overallFraction() const;

private:
    int rowOf(int file) const;

    ImportWindowController& c_;
    OneLineLabel* title_ = nullptr;
    OneLineLabel* sub_ = nullptr;
    OneLineLabel* awake_ = nullptr;
    OneLineLabel* copied_ = nullptr;
    OneLineLabel* checked_ = nullptr;
    OneLineLabel* problems_ = nullptr;
    ProgressLine* overall_ = nullptr;
    LedgerTable* ledger_ = nullptr;
    FlatButton* stop_ = nullptr;
};
