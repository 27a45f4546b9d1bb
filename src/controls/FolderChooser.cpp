/*
 * Builds a dialog for choosing one folder and ties it to the settings. make() sets the dialog up
 * and, when isOwnPanel() finds Qt's own widgets, has dress() restyle it and add the places. Dialog
 * and places then follow each other through onOpen and directoryEntered. A chosen folder is stored
 * under the request's purpose, where startFolder() finds it the next time.
 */
#include "controls/FolderChooser.h"
#include "controls/FilePanelLook.h"
#include "controls/PanelRows.h"
#include "controls/SidebarController.h"
#include "controls/SidebarView.h"
#include "library/Prefs.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSplitter>
#include <QStandardPaths>

namespace FolderChooser {
QString startFolder(const QString& purpose) {
    // A remembered folder that is gone, say on an unplugged drive, is passed over but not erased,
    // so it is used again once it is back.
    if (const auto last = Prefs::shared().chosenFolder(purpose); last && QFileInfo(*last).isDir()) return *last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

bool isOwnPanel(const QFileDialog* panel) {
    // Qt makes its own widgets only when the platform offers no dialog of its own.
    return panel->findChild<QSplitter*>(QStringLiteral("splitter")) != nullptr;
}

SidebarController* dress(QFileDialog* panel, bool homeInLocations) {
    FilePanelLook::apply(panel);
    panel->setLabelText(QFileDialog::FileName, QStringLiteral("Folder:"));  // not "Directory:"
    for (const char* row : {"fileTypeLabel", "fileTypeCombo"})
        if (auto* w = panel->findChild<QWidget*>(QLatin1String(row))) w->hide();
    // A click in the places opens the folder here; a folder opened here is shown in them,
    // as the browser's sidebar follows its folder.
    auto* places = new SidebarController(homeInLocations, panel);
    places->outline->setContextMenuPolicy(Qt::NoContextMenu);
    places->outline->setMinimumWidth(150);
    places->onOpen = [panel](const QString& folder) { panel->setDirectory(folder); };
    // If the places could not be put in, there is nothing to keep in step, but the controller is
    // still returned and the panel still owns it.
    if (FilePanelLook::setPlaces(panel, places->outline)) {
        QObject::connect(panel, &QFileDialog::directoryEntered, places, [places](const QString& folder) { places->reveal(folder); });
        // The signal reports only folders entered later, so the starting folder is revealed by
        // hand.
        places->reveal(panel->directory().absolutePath());
    }
    return places;
}

QFileDialog* make(const Request& request, QWidget* parent, std::function<void(const QString& folder)> chosen) {
    // A plain QFileDialog: Qt hands a subclass to no desktop dialog.
    auto* panel = new QFileDialog(parent, request.title, startFolder(request.purpose));
    panel->setFileMode(QFileDialog::Directory);
    // Qt heeds this option only in the Directory file mode set above.
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, request.acceptText);
    if (isOwnPanel(panel)) {
        if (!request.message.isEmpty()) PanelRows::addMessage(panel, request.message);
        dress(panel, request.homeInLocations);
    }
    // The lambda holds its own copies of purpose and remember, as `request` is only a reference
    // and may be gone when the user chooses.
    QObject::connect(panel, &QFileDialog::fileSelected, panel,
                     [purpose = request.purpose, remember = request.remember, chosen = std::move(chosen)](const QString& folder) {
                         if (folder.isEmpty()) return;
                         // Gives one spelling for a path: "/a/b/../c/" becomes "/a/c".
                         const QString cleaned = QDir::cleanPath(folder);
                         // Stored before the callback runs, so a chooser made from within it for
                         // the same purpose already starts in the new folder.
                         if (remember) Prefs::shared().setChosenFolder(purpose, cleaned);
                         if (chosen) chosen(cleaned);
                     });
    return panel;
}
}  // namespace FolderChooser
