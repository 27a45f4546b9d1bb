/*
 * Asks Qt afresh on each call; an empty answer selects the temporary folder.
 */
#include "platform/RuntimeFolder.h"
#include <QDir>
#include <QStandardPaths>

QString runtimeFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}
