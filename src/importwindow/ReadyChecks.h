#pragma once
#include "import/ImportModel.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The checks of the ready screen, worked out without widgets: the rows that say what
// stands in the way of an import and what it will do, whether any of them blocks it, and
// the Import button and footer that go with them. The rows that guard the card, the
// source and the folder name are the import run's own safety rules (ImportSafety), so
// the screen never offers what the run would refuse. Main thread (it asks the mount
// table and the card cache).
namespace ReadyChecks {
enum Level { ok = 0, warn = 1, problem = 2, neutral = 3 };

struct Row {
    QString text;
    Level level = ok;
    bool operator==(const Row&) const = default;
};

struct Inputs {
    std::optional<ImportSource> source;
    std::optional<QString> main, backup;
    QString folderText;  // as typed; trimmed here
    const ImportPlan* plan = nullptr;
    QStringList spaceProblems;
    bool hasScan = false;
    QDate today = QDate::currentDate();
};

struct Outcome {
    std::vector<Row> rows;
    bool blocked = false;
    bool importEnabled = false;
    QString buttonLabel;
    QString footer;
    bool operator==(const Outcome&) const = default;
};

Outcome evaluate(const Inputs& in);
}  // namespace ReadyChecks
