#pragma once
#include "platform/DesktopApps.h"
#include <QIcon>
#include <optional>
#include <vector>

// The applications offered for editing photos: in the Settings window the chosen one, then
// every application that opens JPEG, each once and never this program, sorted by name
// in the file manager's order. Main thread only.
namespace EditorApps {
// `current` is the chosen application's .desktop path, when there is one.
std::vector<DesktopApp> list(const std::optional<QString>& current);
// The same from given candidates (the chosen application first): dropped are this
// program's own entry and every path already seen; the rest sorted stably by name.
std::vector<DesktopApp> arrange(const std::vector<DesktopApp>& candidates);
// The application a chosen path stands for; a file that no longer describes one still
// gets a row under its file name, so the choice stays visible.
DesktopApp describe(const QString& path);
// Every application the desktop shows in its menus, arranged as above.
std::vector<DesktopApp> all();
// The application's icon from the icon theme or its image file; none without one.
QIcon icon(const DesktopApp& app);
}  // namespace EditorApps
