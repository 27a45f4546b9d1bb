#pragma once
#include "importwindow/ImportProgress.h"
#include <QWidget>

class FlatButton;
class ImportWindowController;
class QLabel;
class QListWidget;
class QProgressBar;

// The screen while an import runs: what is being copied, the counters, the overall
// progress, one line per file with where it stands, and Stop. It shows the controller's
// state when asked; Stop goes to the controller. Main thread.
class ImportingScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImportingScreen(ImportWindowController& controller);

    void reload(int file);    // the line of one file
    void scrollTo(int file);  // the file being copied, with a few lines either side
    void refreshCounts(const ImportProgress::Counts& counts);
    void updateProgress();    // the bar and the line under the title
    void markStopping();

    QString lineText(int file) const;  // what the line of a file says

private:
    ImportWindowController& c_;
    QLabel* title_ = nullptr;
    QLabel* sub_ = nullptr;
    QLabel* counts_ = nullptr;
    QProgressBar* overall_ = nullptr;
    QListWidget* ledger_ = nullptr;
    FlatButton* stop_ = nullptr;
};
