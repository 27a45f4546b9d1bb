#pragma once
#include <QString>
#include <optional>

// What "--import-preview" asks of the preview: the stage ("ready", or one that starts the
// import by itself; "importing" also copies slowly), the source folder or no card, the
// destinations and the folder name (app reads them: LaunchSwitches).
struct ImportPreviewOptions {
    QString stage = QStringLiteral("ready");
    bool noCard = false;
    std::optional<QString> source, main, backup;  // made absolute
    std::optional<QString> folder;

    bool startsByItself() const { return stage != QLatin1String("ready"); }
    double slowSeconds() const { return stage == QLatin1String("importing") ? 2.5 : 0; }
};
