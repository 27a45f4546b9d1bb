// The user's choices on the ready screen: the source, the destinations, the options and
// the folder name.
#include "importwindow/ImportWindowController.h"
#include "controls/SheetQueue.h"
#include "import/Cards.h"
#include "import/ImportSources.h"
#include "importwindow/ImportWindow.h"
#include "importwindow/ReadyScreen.h"
#include "library/Prefs.h"
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

QMenu* ImportWindowController::makeSourceMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const std::vector<ImportSource> cards = Cards::mounted();
    for (const ImportSource& card : cards) {
        QAction* item = menu->addAction(card.name);
        item->setData(card.root);
        item->setCheckable(true);
        item->setChecked(source_ && source_->root == card.root);
        const QString root = card.root;
        connect(item, &QAction::triggered, this, [this, root] { pickCard(root); });
    }
    if (!cards.empty()) menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Choose a Folder…")), &QAction::triggered, this,
            &ImportWindowController::pickFolder);
    return menu;
}

void ImportWindowController::chooseSource(QWidget* button) {
    QMenu* menu = makeSourceMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

void ImportWindowController::pickCard(const QString& root) {
    // The card may have gone since the menu was made.
    if (auto card = Cards::source(root)) {
        folderEdited_ = false;
        setSource(std::move(card));
    }
}

void ImportWindowController::pickFolder() {
    auto* panel = new QFileDialog(window_, QStringLiteral("Choose a card, or a folder of photos to import"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Import From Here"));
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (!folder.isEmpty()) useSourceFolder(folder);
    });
    sheets_->present(panel);
}

void ImportWindowController::useSourceFolder(const QString& path) {
    folderEdited_ = false;
    setSource(ImportSources::forFolder(path));
}

// ---- Destinations and options --------------------------------------------------------

namespace {
QFileDialog* destinationPanel(QWidget* window) {
    auto* panel = new QFileDialog(window, QStringLiteral("Choose the folder the photos go in. Each import makes its own folder inside it."));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Copy Here"));
    return panel;
}
}  // namespace

void ImportWindowController::chooseMain() {
    QFileDialog* panel = destinationPanel(window_);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (!folder.isEmpty()) useDestination(ImportSafety::Role::main, folder);
    });
    sheets_->present(panel);
}

void ImportWindowController::chooseBackup() {
    QFileDialog* panel = destinationPanel(window_);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (!folder.isEmpty()) useDestination(ImportSafety::Role::backup, folder);
    });
    sheets_->present(panel);
}

void ImportWindowController::useDestination(ImportSafety::Role role, const QString& folder) {
    if (Cards::isOnCard(folder)) {
        auto* alert = new QMessageBox(window_);
        alert->setText(QStringLiteral("That’s on the card"));
        alert->setInformativeText(QStringLiteral("Quillmoor never writes to a card. Choose a folder on your computer or another drive."));
        sheets_->present(alert);
        return;
    }
    const QString path = QDir::cleanPath(folder);
    if (role == ImportSafety::Role::main) {
        main_ = path;
        if (!preview_) Prefs::shared().setImportMain(path);
    } else {
        backup_ = path;
        if (!preview_) Prefs::shared().setImportBackup(path);
    }
    ready_->refreshDestinations();
    replan();
}

void ImportWindowController::removeBackup() {
    backup_.reset();
    if (!preview_) Prefs::shared().setImportBackup(std::nullopt);
    ready_->refreshDestinations();
    replan();
}

void ImportWindowController::optionChanged() {
    if (preview_) return;
    Prefs::shared().setImportEject(ready_->ejectTicked());
    Prefs::shared().setImportOpenAfter(ready_->openTicked());
}

// ---- The folder name -------------------------------------------------------------------

void ImportWindowController::folderEdited() {
    folderEdited_ = true;
    replanTimer_->start();  // restarted by every keystroke: one re-plan after the last
}

void ImportWindowController::folderReturn() {
    // A name typed since the last plan waits for its re-plan: Return never imports a
    // plan made for another name.
    if (checks_.importEnabled && plan_ && ImportSafety::trimmedName(folderText()) == plan_->folderName)
        startImport();
}
