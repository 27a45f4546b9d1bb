#pragma once
#include "fileops/RenamePlan.h"
#include <QDialog>
#include <functional>
#include <vector>

class FillView;
class FlatButton;
class QLabel;
class QLineEdit;
class QTableView;
class RenamePreviewModel;

// The sheet in which the user renames the photos a browser acts on: a name template built
// from tokens, a sequence start, and a preview of what each file is called now and what it
// becomes, with the count of names that change and the first problem that blocks the
// rename. Every keystroke plans again (RenamePlan); Rename hands the plan's moves to `done`
// and ends the sheet with 1, Cancel or Escape end it with 0 and hand nothing over. The
// renaming on disk, its messages and its undo are the browser's.
//
// The template and sequence of a rename of several photos are remembered for the next one
// ("renameTemplate", "renameSequence"); nothing else is stored.
//
// Main thread only. Problems show in the sheet (the red line, red rows with the reason as
// their tooltip, a disabled Rename button, a beep); the sheet itself never fails.
class RenameSheet : public QDialog {
    Q_OBJECT
public:
    using Done = std::function<void(const std::vector<FileMove>& moves)>;
    // `items` in the order they are numbered.
    RenameSheet(std::vector<PhotoRef> items, Done done, QWidget* parent = nullptr);
    ~RenameSheet() override;

    const std::vector<PhotoRef>& items() const { return items_; }
    const RenamePlan& plan() const { return plan_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* seqField() const { return seqField_; }
    QTableView* table() const { return table_; }
    QLabel* countLabel() const { return countLabel_; }
    QLabel* problemLabel() const { return problemLabel_; }
    FlatButton* renameButton() const { return renameButton_; }
    const std::vector<FlatButton*>& tokenButtons() const { return tokens_; }

    // Plans again from both fields and shows the plan.
    void replan();
    // Rename: hands over the moves when the plan allows it, else beeps and stays.
    void rename();
    void cancel();
    // A token button: inserted at the cursor while the name is being edited, else appended.
    void insertToken(const QString& token);

    // The count line: "3 photos", or "2 of 3 photos change name".
    static QString countText(int changing, int entries);
    // The title: "Rename “IMG_0412.CR3”" for one photo, "Rename 12 Photos" for more.
    static QString titleText(const std::vector<PhotoRef>& items);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* field(QLineEdit* edit, FillView* box, const QString& placeholder, double size);

    std::vector<PhotoRef> items_;
    Done done_;
    QLineEdit* nameField_;
    QLineEdit* seqField_;
    FillView* nameBox_;
    FillView* seqBox_;
    QTableView* table_;
    RenamePreviewModel* model_;
    QLabel* countLabel_;
    QLabel* problemLabel_;
    FlatButton* renameButton_ = nullptr;
    std::vector<FlatButton*> tokens_;
    RenamePlan plan_;
};
