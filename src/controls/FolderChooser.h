#pragma once
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;
class SidebarController;

// Every folder chooser of the program (Open Folder, the import window's source and copies).
// The desktop's own dialog is used where the platform theme offers one (the portal, GTK,
// KDE); otherwise Qt's panel in the program's look, as Copy to… and Move to… have it: the
// sidebar's places, name and date columns that fit, the program's symbols. A chooser opens
// in the folder last chosen for its purpose (kept in the settings) while it exists, else in
// Pictures, else in the home folder; never in the process's working directory.
// Main thread only; a cancelled chooser reports nothing.
namespace FolderChooser {
struct Request {
    QString purpose;     // names the remembered folder: "openFolder", "importMain", …
    QString title;       // the window's title
    QString acceptText;  // its button: "Open", "Import From Here", …
    QString message;     // a line saying what it is for; shown in the program's own panel
    bool remember = true;  // false: the choice is not written to the settings (previews)
    bool homeInLocations = true;  // as for the browser's sidebar
};

// The folder a chooser for `purpose` opens in.
QString startFolder(const QString& purpose);
// A chooser not yet shown (present it as a sheet or open it); it deletes itself never,
// its owner does. `chosen` gets the folder the user chose, cleaned, after it was remembered.
QFileDialog* make(const Request& request, QWidget* parent, std::function<void(const QString& folder)> chosen);
// Whether the chooser is Qt's own panel (there is no desktop dialog to use).
bool isOwnPanel(const QFileDialog* panel);
// Gives Qt's own panel the folder look: FilePanelLook, no choice of file types (only folders
// are listed) and the sidebar's places in place of Qt's side list, following the folder
// shown. The places belong to the panel.
SidebarController* dress(QFileDialog* panel, bool homeInLocations);
}  // namespace FolderChooser
