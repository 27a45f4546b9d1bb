#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Applications as the desktop knows them: freedesktop desktop entries and the MIME
// associations of mimeapps.list, read through GIO so that every data folder, the user's
// own choices, removed associations and hidden entries count as the desktop's own
// "Open With" does. An application is named by the path of its .desktop file.
// Main thread only (GIO's index of desktop entries is refreshed by the main loop).
// Nothing here fails outward: an unreadable entry is left out or gives none.
struct DesktopApp {
    QString path;  // the .desktop file, absolute and cleaned
    QString name;  // the name to show
    QString icon;  // a theme icon name or an absolute image path; empty without one
};

namespace DesktopApps {
// Every application registered for a content type such as "image/jpeg", recommended
// ones first, as GIO lists them.
std::vector<DesktopApp> forContentType(const QString& mimeType);
// Every application the desktop shows in its menus, from the user's own applications
// folder ($XDG_DATA_HOME/applications) and the system's, in no particular order.
std::vector<DesktopApp> all();
// The application a .desktop file describes; none when the file is not a valid entry of
// an application.
std::optional<DesktopApp> fromFile(const QString& path);
// The file name of this program's own desktop entry.
QString ownFileName();
// Opens files with the application of a .desktop file, as the file manager's "Open With"
// does: GIO hands the files to the entry's command as its field codes ask (%f, %F, %u,
// %U), each as an argument of its own and never through a shell, so no file name can
// become a command or an option. Empty on success, else why the application could not be
// started. Only the start is known: an application that starts and then fails says so
// itself.
std::optional<QString> launch(const QString& desktopFile, const QStringList& paths);
}  // namespace DesktopApps
