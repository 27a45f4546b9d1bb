#pragma once
#include <QWidget>

class CardGrid;
class FillView;
class FlatButton;
class ImportWindowState;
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
// sections with a filter above it and a one-line summary below it. It follows the state
// and sends the user's choices as signals; it decides nothing itself. Return and Enter ask
// for an import only while Import is enabled, and not from the folder field, which sends
// them as its own signal. Main thread.
class ReadyScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReadyScreen(const ImportWindowState& state);

    FlatButton* importButton() const { return importButton_; }
    QLineEdit* folderField() const { return folderField_; }
    CardGrid* grid() const { return grid_; }
    SegmentedControl* filter() const { return filter_; }
    QString footerText() const;

Q_SIGNALS:
    void sourceMenuAsked(QWidget* button);  // "Change…" of the source, to pop up under it
    void mainFolderAsked();
    void backupFolderAsked();
    void backupRemoved();
    void folderTyped(const QString& text);
    void folderReturned();  // Return or Enter in the folder field
    void optionsChosen(bool eject, bool openAfter);
    void importAsked();
    void cancelAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    QWidget* destinationRow(const QString& path, bool isBackup);
    QWidget* emptyRow(const QString& title, const QString& detail, const QString& button, bool isBackup,
                      const QString& tag);
    void showSource();
    void showDestinations();
    void showFolderText();
    void showOptions();
    void showChecks();
    void showContents();  // the right pane: empty, reading, or what is on the source
    void rebuildSections();

    const ImportWindowState& state_;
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
    OneLineLabel* contentsHeading_ = nullptr;  // "On the card", "In the source folder"
    OneLineLabel* onCardDetail_ = nullptr;
    SegmentedControl* filter_ = nullptr;
    CardGrid* grid_ = nullptr;
    QWidget* scanning_ = nullptr;
    OneLineLabel* scanningText_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* emptyNote_ = nullptr;
    SymbolView* footIcon_ = nullptr;
    QLabel* footer_ = nullptr;
};
