#pragma once
#include <QWidget>

class ImportWindowController;
class QLabel;

// The screen after an import: a symbol, a headline and a few words on how it ended, the
// buttons that lead on (show the receipt, open the photos, and Try Again when something
// is missing), and beside them the receipt as a card of paper. It shows the controller's
// state; its buttons go to the controller. Main thread.
class DoneScreen : public QWidget {
    Q_OBJECT
public:
    explicit DoneScreen(ImportWindowController& controller);
    void refreshEject();  // the eject answered
    QString headline() const;
    QString body() const;

private:
    QWidget* receiptPaper();

    ImportWindowController& c_;
    QLabel* headline_ = nullptr;
    QLabel* body_ = nullptr;
};
