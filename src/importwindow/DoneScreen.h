#pragma once
#include <QWidget>

class ImportWindowController;
class QLabel;

// The screen after an import: how it ended, what was copied and what was not, where the
// receipts are, whether the card was ejected, and the way on (open the photos, try
// again). It shows the controller's state; its buttons go to the controller. Main thread.
class DoneScreen : public QWidget {
    Q_OBJECT
public:
    explicit DoneScreen(ImportWindowController& controller);
    void refreshEject();  // the eject answered
    QString headline() const;

private:
    ImportWindowController& c_;
    QLabel* eject_ = nullptr;
};
