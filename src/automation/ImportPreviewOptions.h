#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// What "--import-preview [stage] [--source <folder> | --no-card] [--main <folder>]
// [--backup <folder>] [--folder <name>]" asks of the preview. A switch's value is the
// argument after its first occurrence, unless that is another switch: then it has none,
// so "--import-preview --source x" is the ready stage and starts nothing by itself.
struct ImportPreviewOptions {
    QString stage = QStringLiteral("ready");
    bool noCard = false;
    std::optional<QString> source, main, backup;  // made absolute
    std::optional<QString> folder;

    bool startsByItself() const { return stage != QLatin1String("ready"); }
    double slowSeconds() const { return stage == QLatin1String("importing") ? 2.5 : 0; }

    static ImportPreviewOptions parse(const QStringList& arguments);
};
