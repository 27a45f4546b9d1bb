/*
 * Keeps a record of each file in a running import and derives from it what the window reports.
 * Engine events enter the ledger through update, and countsOf tallies the whole ledger anew at
 * each call, so the counts cannot drift from it. progressText and allSafe hold no state and work
 * from their arguments.
 */
#include "importwindow/ImportProgress.h"
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace ImportProgress {
void update(Ledger& ledger, const ImportEngine::Event& e) {
    using E = ImportEngine::Event;
    // Looked up once for the cases that need an existing entry: writing, checked, done and placed
    // are ignored for a file not in the ledger, while started and failed make the entry.
    const auto it = ledger.find(e.file);
    switch (e.kind) {
    // Starting a file again wipes its earlier marks and failure.
    case E::started: ledger[e.file] = LedgerState{}; break;
    case E::writing:
        if (it != ledger.end()) it->second.writing = e.fraction;
        break;
    case E::checked:
        if (it != ledger.end()) it->second.checked.insert(e.target);
        break;
    case E::done:
        if (it != ledger.end()) {
            it->second.done = true;
            it->second.writing = 1.0;
        }
        break;
    case E::placed:
        if (it != ledger.end()) it->second.placed.insert(e.target);
        break;
    case E::failed: {
        LedgerState& s = ledger[e.file];
        s.failure = e.message;
        s.failureKind = e.failure;
        break;
    }
    case E::bytes: break;
    }
}

namespace {
// Targets that have no name for the file are passed over. With two targets naming it and only
// target 0 checked the answer is false; if target 0 alone names it, true. A file named on no
// target is never matched.
bool everyCopyMatched(const LedgerState& s, const ImportPlan& plan, int file) {
    bool any = false;
    for (std::size_t k = 0; k < plan.targets.size(); ++k) {
        if (!plan.targets[k].names.contains(file)) continue;
        if (!s.checked.contains(int(k))) return false;
        any = true;
    }
    return any;
}
}  // namespace

Counts countsOf(const Ledger& ledger, const ImportPlan& plan) {
    Counts c;
    for (const auto& [file, s] : ledger) {
        if (s.done) ++c.copied;
        // The counts overlap: a done file adds to both copied and checked, and a failure recorded
        // for it adds to problems as well.
        if (s.done || (!s.failure && everyCopyMatched(s, plan, file))) ++c.checked;
        if (s.failure) ++c.problems;
    }
    return c;
}

QString progressText(const QDateTime& started, const QDateTime& now, std::int64_t bytesDone,
                     std::int64_t bytesTotal, bool stopping, int targets) {
    QStringList parts{QStringLiteral("Started ") +
                      QLocale(QLocale::English, QLocale::UnitedKingdom).toString(started, QStringLiteral("HH:mm"))};
    const double elapsed = double(started.msecsTo(now)) / 1000.0;
    // No estimate is given in the first two seconds or before any byte is done, which also keeps
    // the division below from dividing by zero.
    if (bytesDone > 0 && elapsed > 2) {
        // Assumes the average speed so far holds: 2 GB of 8 done in 60 s leaves 60 * 6 / 2 = 180
        // s, shown as "about 3 min left".
        const double remaining = elapsed * double(bytesTotal - bytesDone) / double(bytesDone);
        parts << (remaining < 60 ? QStringLiteral("less than a minute left")
                                 : QStringLiteral("about %1 min left").arg(std::llround(remaining / 60.0)));
    }
    if (stopping) parts << QStringLiteral("stopping after this photo");
    else parts << QStringLiteral("a photo is safe once it has ") +
                      (targets >= 2 ? QStringLiteral("all three ticks") : QStringLiteral("both ticks"));
    return parts.join(QStringLiteral(" · "));
}

bool allSafe(const ImportPlan& plan, const ImportEngine::Result& result) {
    return result.failed.empty() && !result.stopped && !result.halted &&
           result.copied.size() == plan.newIndices().size() && plan.unnamedIndices().empty() &&
           plan.problems.isEmpty();
}
}  // namespace ImportProgress
