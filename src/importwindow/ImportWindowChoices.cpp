/*
 * Carries out what the user picks on the ready screen. A source is handed on by signal;
 * destinations, options and the folder name are written to the state, and the first two also to
 * the settings unless this is a preview. A new destination is re-planned at once, typing after a
 * pause. Panels and alerts go through the sheet queue, and a panel's answer comes back through
 * useSourceFolder or useDestination.
 */
#include "importwindow/ImportWindowChoices.h"
#include "controls/FolderChooser.h"
#include "controls/SheetQueue.h"
#include "import/CardTitles.h"
#include "import/Cards.h"
#include "import/ImportSources.h"
#include "importwindow/ImportWindowPlanner.h"
#include "importwindow/ImportWindowState.h"
#include "library/Prefs.h"
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

// The state, planner and sheet queue are held by reference and must outlive this object.
ImportWindowChoices::ImportWindowChoices(ImportWindowState& state, ImportWindowPlanner& planner, SheetQueue& sheets,
                                         QWidget* window, bool preview, QObject* parent)
    : QObject(parent), state_(state), planner_(planner), sheets_(sheets), window_(window), preview_(preview) {}

// ---- The source --------------------------------------------------------------------------

QMenu* ImportWindowChoices::makeSourceMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Asked anew for each menu, so the list shows the cards mounted at this moment.
    const std::vector<ImportSource> cards = Cards::mounted();
    const auto& source = state_.source();
    const std::vector<QString> titles = CardTitles::of(cards);  // cards of one name told apart
    for (size_t i = 0; i < cards.size(); ++i) {
        const ImportSource& card = cards[i];
        QAction* item = menu->addAction(titles[i]);
        item->setData(card.root);
        item->setCheckable(true);
        item->setChecked(source && source->root == card.root);
        // The list of cards is gone by the time an item is clicked, so the handler holds its own
        // copy of the root.
        const QString root = card.root;
        connect(item, &QAction::triggered, this, [this, root] { pickCard(root); });
    }
    if (!cards.empty()) menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Choose a Folder…")), &QAction::triggered, this,
            &ImportWindowChoices::pickFolder);
    return menu;
}

void ImportWindowChoices::chooseSource(QWidget* button) {
    QMenu* menu = makeSourceMenu(button);
    // A new menu is made at each press; without this they would pile up as children of the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

void ImportWindowChoices::pickCard(const QString& root) {
    // The card may have gone since the menu was made.
    if (auto card = Cards::source(root)) {
        // Cleared before the signal, because the receiver reads folderTyped to decide whether the
        // name remembered for the new source replaces the one in the field.
        folderTyped_ = false;
        Q_EMIT sourcePicked(std::move(card));
    }
}

void ImportWindowChoices::pickFolder() {
    FolderChooser::Request request{.purpose = QStringLiteral("importSource"),
                                   .title = QStringLiteral("Import From a Folder"),
                                   .acceptText = QStringLiteral("Import From Here"),
                                   .message = QStringLiteral("Choose a card, or a folder of photos to import"),
                                   .remember = !preview_};
    sheets_.present(FolderChooser::make(request, window_, [this](const QString& folder) { useSourceFolder(folder); }));
}

// The mark is cleared before the signal here too, as in pickCard.
void ImportWindowChoices::useSourceFolder(const QString& path) {
    folderTyped_ = false;
    Q_EMIT sourcePicked(ImportSources::forFolder(path));
}

// ---- Destinations and options ------------------------------------------------------------

void ImportWindowChoices::chooseMain() { chooseDestination(ImportSafety::Role::main); }

void ImportWindowChoices::chooseBackup() { chooseDestination(ImportSafety::Role::backup); }

void ImportWindowChoices::chooseDestination(ImportSafety::Role role) {
    const bool main = role == ImportSafety::Role::main;
    FolderChooser::Request request{
        .purpose = main ? QStringLiteral("importMain") : QStringLiteral("importBackup"),
        .title = main ? QStringLiteral("Folder for the Main Copy") : QStringLiteral("Folder for the Backup Copy"),
        .acceptText = main ? QStringLiteral("Use for Main Copy") : QStringLiteral("Use for Backup Copy"),
        .message = QStringLiteral("Choose the folder the photos go in. Each import makes its own folder inside it."),
        .remember = !preview_};
    // The role travels with the handler, so the answer reaches the copy this panel was opened for.
    sheets_.present(FolderChooser::make(request, window_, [this, role](const QString& folder) { useDestination(role, folder); }));
}

void ImportWindowChoices::useDestination(ImportSafety::Role role, const QString& folder) {
    // Tested before anything is changed, so a refused folder leaves the earlier destination, the
    // settings and the plan as they were.
    if (Cards::isOnCard(folder)) {
        auto* alert = new QMessageBox(window_);
        alert->setText(QStringLiteral("That’s on the card"));
        alert->setInformativeText(QStringLiteral("Quillmoor never writes to a card. Choose a folder on your computer or another drive."));
        sheets_.present(alert);
        return;
    }
    // Brings spellings of one folder to a single form: "/data/Photos/" is stored as
    // "/data/Photos".
    const QString path = QDir::cleanPath(folder);
    if (role == ImportSafety::Role::main) {
        state_.setMain(path);
        if (!preview_) Prefs::shared().setImportMain(path);
    } else {
        state_.setBackup(path);
        if (!preview_) Prefs::shared().setImportBackup(path);
    }
    // replan is given no path, so the state must hold the new folder before this call.
    planner_.replan();
}

void ImportWindowChoices::removeBackup() {
    // No value stands for "no backup", in the state and in the settings alike.
    state_.setBackup(std::nullopt);
    if (!preview_) Prefs::shared().setImportBackup(std::nullopt);
    planner_.replan();
}

// The options do not change which files are planned, so there is no re-plan.
void ImportWindowChoices::chooseOptions(bool eject, bool openAfter) {
    state_.setOptions(eject, openAfter);
    if (preview_) return;
    Prefs::shared().setImportEject(eject);
    Prefs::shared().setImportOpenAfter(openAfter);
}

// ---- The folder name ---------------------------------------------------------------------

void ImportWindowChoices::typeFolder(const QString& text) {
    // Marks the name as the user's own. If a card comes or goes and the window changes source by
    // itself, the typed name stays; picking a source by hand clears the mark.
    folderTyped_ = true;
    state_.setFolderText(text);
    planner_.replanSoon();  // restarted by every keystroke: one re-plan after the last
}

void ImportWindowChoices::folderReturn() {
    // A name typed since the last plan waits for its re-plan: Return never imports a
    // plan made for another name.
    const auto& plan = state_.plan();
    // The state has the typed text at once, the plan only after the delayed re-plan. With a plan
    // made for "Rome" and "Rome 2" in the field, Return does nothing until the plan has caught up.
    if (state_.checks().importEnabled && plan && ImportSafety::trimmedName(state_.folderText()) == plan->folderName)
        Q_EMIT importAsked();
}
