/*
 * Builds the lists of applications shown to the user. list() and all() gather candidates from
 * DesktopApps and pass them through arrange(), which cleans the paths, drops repeats and this
 * program's own entry, and sorts by name.
 */
#include "controls/EditorApps.h"
#include "library/Sorter.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace EditorApps {
std::vector<DesktopApp> arrange(const std::vector<DesktopApp>& candidates) {
    std::vector<DesktopApp> listed;
    std::set<QString> seen;
    for (DesktopApp app : candidates) {
        // Relative paths and detours such as /a/../b become one spelling, so the test for repeats
        // can compare plain strings.
        app.path = QDir::cleanPath(QFileInfo(app.path).absoluteFilePath());
        if (QFileInfo(app.path).fileName() == DesktopApps::ownFileName()) continue;
        if (!seen.insert(app.path).second) continue;
        listed.push_back(std::move(app));
    }
    std::stable_sort(listed.begin(), listed.end(), [](const DesktopApp& a, const DesktopApp& b) {
        return naturalCompare(a.name, b.name) < 0;
    });
    return listed;
}

DesktopApp describe(const QString& path) {
    if (auto app = DesktopApps::fromFile(path)) return *app;
    return {path, QFileInfo(path).completeBaseName(), QString()};
}

std::vector<DesktopApp> list(const std::optional<QString>& current) {
    std::vector<DesktopApp> candidates;
    // Added first, so if the same path comes again below, arrange() keeps this entry.
    if (current) candidates.push_back(describe(*current));
    for (DesktopApp& app : DesktopApps::forContentType(QStringLiteral("image/jpeg")))
        candidates.push_back(std::move(app));
    return arrange(candidates);
}

std::vector<DesktopApp> all() { return arrange(DesktopApps::all()); }

QIcon icon(const DesktopApp& app) {
    if (app.icon.isEmpty()) return {};
    // An absolute path names an image file; anything else is looked up as a name in the icon
    // theme.
    return app.icon.startsWith(QLatin1Char('/')) ? QIcon(app.icon) : QIcon::fromTheme(app.icon);
}
}  // namespace EditorApps
