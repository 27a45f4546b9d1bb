#pragma once
#include <QWidget>

class FillView;
class FlatButton;
class ImportWindowController;
class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The screen before an import: the source, the destinations, the folder name, the checks,
// the two options and Import, and on the right what the source holds. It shows the
// controller's state when asked to refresh and sends the user's choices to it; it decides
// nothing itself. Return and Enter start an import only while Import is enabled, and not
// from the folder field, which hands them to the controller. Main thread.
class ReadyScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReadyScreen(ImportWindowController& controller);

    QString folderText() const;
    void setFolderText(const QString& text);  // does not count as typing
    bool ejectTicked() const;
    bool openTicked() const;
    void setOptions(bool eject, bool open);
    FlatButton* importButton() const { return importButton_; }
    QLineEdit* folderField() const { return folderField_; }

    void refreshSource();
    void refreshDestinations();
    void refreshChecks();
    void refreshContents();  // the right pane: empty, reading, or what is on the source

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    // A row of the destinations box: a title with an optional tag, a detail line and the
    // button that chooses the folder (and, for a chosen backup, the one that removes it).
    QWidget* destinationRow(const QString& title, const QString& tag, QLabel* detail, const QString& button,
                            bool isBackup, bool removable);
    QWidget* chosenRow(const QString& path, bool isBackup);

    ImportWindowController& c_;
    QLabel* sourceName_ = nullptr;
    QLabel* sourceDetail_ = nullptr;
    QLabel* sourceLock_ = nullptr;
    QVBoxLayout* destinations_ = nullptr;
    FillView* folderBox_ = nullptr;
    QLineEdit* folderField_ = nullptr;
    QLabel* folderHint_ = nullptr;
    QVBoxLayout* checks_ = nullptr;
    QCheckBox* ejectBox_ = nullptr;
    QCheckBox* openBox_ = nullptr;
    FlatButton* importButton_ = nullptr;
    QLabel* onCardDetail_ = nullptr;
    QLabel* contents_ = nullptr;
    QLabel* footer_ = nullptr;
};
