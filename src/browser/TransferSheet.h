#pragma once
#include <QDialog>
#include <functional>

class OneLineLabel;
class QProgressBar;
class QPushButton;

// The sheet that covers a browser window while photos are copied or moved: the title
// ("Copying…" or "Moving…"), which file the job is on, a progress bar and Cancel. It holds
// no logic of its own: the browser feeds it the job's progress and ends it when the job
// has returned; it never ends itself (Escape and the window's close button ask the job to
// stop, as Cancel does).
//
// Main thread only.
class TransferSheet : public QDialog {
    Q_OBJECT
public:
    explicit TransferSheet(const QString& title, QWidget* parent = nullptr);

    // Set by the browser before the sheet is shown: stops the job after the file in hand.
    std::function<void()> onCancel;

    // `done` is the number of the file being worked on, `total` the files of the whole job.
    void showProgress(int done, int total, const QString& name);
    // The Cancel button's action; it stays enabled, and each click asks again.
    void cancel();
    // The program quits once the file in hand is finished: said at once and kept, with
    // nothing left to cancel; later reports move the bar alone.
    void showQuitting();

    QString status() const;
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    OneLineLabel* status_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool quitting_ = false;
};
