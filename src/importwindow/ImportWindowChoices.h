#pragma once
#include "import/ImportModel.h"
#include "import/ImportSafety.h"
#include <QObject>
#include <optional>

class ImportWindowPlanner;
class ImportWindowState;
class QMenu;
class QWidget;
class SheetQueue;

// The user's choices on the ready screen: the source (a card from the menu, or a folder
// from the panel), the main and backup copies' folders (a folder on a card is refused),
// the two options and the folder name. Each goes into the state, and into the settings
// unless the window is a preview; a change of what is planned asks the planner again. A
// source chosen is handed on, for the window decides what a new source means. Main thread.
class ImportWindowChoices : public QObject {
    Q_OBJECT
public:
    // Panels and alerts are sheets of `window`.
    ImportWindowChoices(ImportWindowState& state, ImportWindowPlanner& planner, SheetQueue& sheets, QWidget* window,
                        bool preview, QObject* parent = nullptr);

    void chooseSource(QWidget* button);       // pops up the source menu under the button
    QMenu* makeSourceMenu(QWidget* parent);   // the cards mounted, then "Choose a Folder…"
    void pickCard(const QString& root);
    void pickFolder();                        // the folder chooser
    void useSourceFolder(const QString& path);  // what the panel does with its answer
    void chooseMain();
    void chooseBackup();
    // What the destination panels do with their answer: a folder on a card is refused.
    void useDestination(ImportSafety::Role role, const QString& folder);
    void removeBackup();
    void chooseOptions(bool eject, bool openAfter);
    void typeFolder(const QString& text);  // the user changed the folder field's text
    void folderReturn();                   // Return or Enter in the folder field

    // The folder name was typed (or given by a preview) since a source was picked: a new
    // source keeps it rather than taking the name remembered for it.
    bool folderTyped() const { return folderTyped_; }
    void keepFolderName() { folderTyped_ = true; }

Q_SIGNALS:
    void sourcePicked(std::optional<ImportSource> source);
    // Return in the folder field, with a plan of the name shown that may be imported.
    void importAsked();

private:
    void chooseDestination(ImportSafety::Role role);  // the folder panel of a copy

    ImportWindowState& state_;
    ImportWindowPlanner& planner_;
    SheetQueue& sheets_;
    QWidget* const window_;
    const bool preview_;
    bool folderTyped_ = false;
};
