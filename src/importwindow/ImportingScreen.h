#pragma once
#include <QWidget>

class FlatButton;
class ImportWindowState;
class LedgerTable;
class OneLineLabel;
class ProgressLine;

// The screen while an import runs: how many photos, when it started and how long it has
// left, three counters (copied, checked, problems), the overall progress, the ledger with
// one row per file and where it stands on each drive, whether the computer is kept awake,
// and Stop. It follows the state's import as it goes; Stop is sent as a signal. Main thread.
class ImportingScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImportingScreen(const ImportWindowState& state);

    QString awakeText() const;
    LedgerTable* ledger() const { return ledger_; }
    QString subText() const;

Q_SIGNALS:
    void stopAsked();

private:
    void reload(int file);     // the row of one file
    void scrollToCurrent();    // the file being copied, with a few rows either side
    void showCounts();
    void showProgress();       // the bar and the line under the title
    void showStopping();

    const ImportWindowState& state_;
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
