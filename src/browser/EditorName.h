#pragma once
#include "platform/DesktopApps.h"
#include <QFileInfo>
#include <QString>

// What an editing application is called: the name its desktop entry gives, else its file's
// name.
inline QString editorName(const QString& desktopFile) {
    if (const auto app = DesktopApps::fromFile(desktopFile)) return app->name;
    return QFileInfo(desktopFile).completeBaseName();
}
