#pragma once
#include <QWidget>

class ImportWindowState;
class QLabel;

// The screen after an import: a symbol, a headline and a few words on how it ended, the
// buttons that lead on (show the receipt, open the photos, and Try Again when another try
// may copy what is missing), and beside them the receipt as a card of paper. It shows the
// state's last import and follows its eject; its buttons are sent as signals. Main thread.
class DoneScreen : public QWidget {
    Q_OBJECT
public:
    explicit DoneScreen(const ImportWindowState& state);
    QString headline() const;
    QString body() const;

Q_SIGNALS:
    void receiptsAsked();
    void openAsked();
    void tryAgainAsked();

private:
    QWidget* receiptPaper();
    void showTexts();  // with what became of the eject

    const ImportWindowState& state_;
    QLabel* headline_ = nullptr;
    QLabel* body_ = nullptr;
};
