#pragma once
#include <QWidget>

class CardGrid;
class FillView;
class FlatButton;
class ImportWindowController;
class OneLineLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SegmentedControl;
class Spinner;
class SymbolView;

// The screen before an import. On the left three numbered steps (From: the card or folder;
// To: the main and the optional backup copy; Folder: the new folder's name), the checks,
// the two options and Cancel and Import; on the right what the source holds, as a grid in
// sections with a filter above it and a one-line summary below it. It shows the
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
    CardGrid* grid() const { return grid_; }
    SegmentedControl* filter() const { return filter_; }
    QString footerText() const;

    void refreshSource();
    void refreshDestinations();
    void refreshChecks();
    void refreshContents();  // the right pane: empty, reading, or what is on the source

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    QWidget* destinationRow(const QString& path, bool isBackup);
    QWidget* emptyRow(const QString& title, const QString& detail, const QString& button, bool isBackup,
                      const QString& tag);
    void rebuildSections();

    ImportWindowController& c_;
    OneLineLabel* sourceName_ = nullptr;
    OneLineLabel* sourceDetail_ = nullptr;
    SymbolView* sourceLock_ = nullptr;
    QVBoxLayout* destinations_ = nullptr;
    FillView* folderBox_ = nullptr;
    QLineEdit* folderField_ = nullptr;
    QLabel* folderHint_ = nullptr;
    QVBoxLayout* checks_ = nullptr;
    QCheckBox* ejectBox_ = nullptr;
    QCheckBox* openBox_ = nullptr;
    FlatButton* importButton_ = nullptr;
    OneLineLabel* onCardDetail_ = nullptr;
    SegmentedControl* filter_ = nullptr;
    CardGrid* grid_ = nullptr;
    QWidget* scanning_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* emptyNote_ = nullptr;
    SymbolView* footIcon_ = nullptr;
    QLabel* footer_ = nullptr;
};
