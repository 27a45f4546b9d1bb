#pragma once
#include <QString>
#include <optional>

// The inputs of an import window started as a preview: its destinations and folder name
// are given, not taken from the settings, and it changes no setting, ejects nothing and
// opens nothing.
struct ImportPreview {
    QString main;
    std::optional<QString> backup;
    std::optional<QString> folder;  // fills the folder field and counts as typed
    bool start = false;             // starts the import by itself after the first plan
    double slow = 0;                // seconds to wait before reading each file
    std::optional<QString> historyFolder;  // where its import history goes
};
