#pragma once
#include "importwindow/ImportProgress.h"

// What each cell of the ledger shows for a file, without widgets. A drive's tick means a
// checked copy of the file really is on that drive: one placed by this import, or one an
// earlier import left there. Why a file failed comes from the failure's kind, never from
// the words of its message. Main thread.
namespace LedgerCells {
enum class Drive {
    waiting,  // an em dash: not started
    writing,  // the bar, filling as the copy is written
    tick,     // a checked copy is on the drive
    cross,    // the file failed and no copy of it stays on the drive
};
// `state` is none before the file's first event.
Drive drive(const ImportProgress::LedgerState* state, const ImportPlan& plan, int file, int target);

enum class Match { waiting, checking, tick, didntMatch, notCopied };
Match match(const ImportProgress::LedgerState* state);
// The words of a text outcome: "—", "checking", "Didn’t match, not kept", "Not copied";
// empty for the tick.
QString text(Match match);
}  // namespace LedgerCells
