/*
 * Decides which sign a ledger cell shows from the file's state and the plan. Several conditions
 * can hold at once, so the order of the tests is the rule.
 */
#include "importwindow/LedgerCells.h"

namespace LedgerCells {
Drive drive(const ImportProgress::LedgerState* s, const ImportPlan& plan, int file, int target) {
    if (target < 0 || target >= int(plan.targets.size())) return Drive::waiting;
    // The drive had the file before this import: its checked copy stays whatever happens.
    if (!plan.targets[std::size_t(target)].names.contains(file)) return Drive::tick;
    if (!s) return Drive::waiting;
    // Asked before the failure: a file placed on drive 0 that then failed shows a tick for drive 0
    // and a cross for drive 1.
    if (s->done || s->placed.contains(target)) return Drive::tick;
    if (s->failure) return Drive::cross;
    return Drive::writing;
}

Match match(const ImportProgress::LedgerState* s) {
    if (!s) return Match::waiting;
    if (s->failure) return s->failureKind == ImportFailure::mismatch ? Match::didntMatch : Match::notCopied;
    if (s->done) return Match::tick;
    // Fully written but not yet done: 0.99 still counts as waiting here, 1.0 as checking.
    if (s->writing >= 1) return Match::checking;
    return Match::waiting;
}

QString text(Match m) {
    switch (m) {
    case Match::waiting: return QStringLiteral("—");
    case Match::checking: return QStringLiteral("checking");
    case Match::didntMatch: return QStringLiteral("Didn’t match, not kept");
    case Match::notCopied: return QStringLiteral("Not copied");
    case Match::tick: break;
    }
    return QString();
}
}  // namespace LedgerCells
