#pragma once
#include "import/ImportEngine.h"
#include <QDateTime>
#include <QSet>
#include <QString>
#include <map>
#include <optional>

// The rules of an import in progress and of its outcome, without widgets. Main thread.
namespace ImportProgress {
// What the engine has reported of one file.
struct LedgerState {
    double writing = 0;  // fraction written to the temporary copies; 1 once done
    QSet<int> checked;   // targets whose copy matched the card
    QSet<int> placed;    // targets where the checked copy has its final name
    bool done = false;
    std::optional<QString> failure;
    ImportFailure::Kind failureKind = ImportFailure::read;
    bool operator==(const LedgerState&) const = default;
};
using Ledger = std::map<int, LedgerState>;  // by file index

// Applies one engine event to the ledger (a `bytes` event changes nothing here).
void update(Ledger& ledger, const ImportEngine::Event& event);

struct Counts {
    int copied = 0, checked = 0, problems = 0;
    bool operator==(const Counts&) const = default;
};
// A file counts as checked once done, or, while nothing has failed it, once the copy on
// every target that gets it matched the card.
Counts countsOf(const Ledger& ledger, const ImportPlan& plan);

// "Started 14:02 · about 3 min left · a photo is safe once it has all three ticks".
QString progressText(const QDateTime& started, const QDateTime& now, std::int64_t bytesDone,
                     std::int64_t bytesTotal, bool stopping, int targets);

// Nothing failed, nothing was stopped or halted, every new file was copied, every file
// could be given a name on every destination and the scan read everything: only then is
// the card ejected and the folder opened.
bool allSafe(const ImportPlan& plan, const ImportEngine::Result& result);
}  // namespace ImportProgress
