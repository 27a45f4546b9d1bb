#pragma once
#include "import/ImportEngine.h"
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the done screen says of an import that ended, without widgets: the outcome's
// symbol, headline and body, and the on-screen receipt's rows and check lines, in the
// terms of the receipt file. Main thread.
namespace DoneOutcome {
// The new files the import did not copy (failed or not reached); the rows count every
// file not copied, those no name could be given too (ImportReceipt::counts).
int notCopied(const ImportPlan& plan, const ImportEngine::Result& result);
// Whether another try may copy more: something failed, stopped or halted the import, or
// the scan couldn't read everything. Not when the only files missing are those no name can
// be given to as things stand (names that differ only in letter case, …).
bool tryAgainHelps(const ImportPlan& plan, const ImportEngine::Result& result);

struct Texts {
    bool safe = false;  // the green tick; else the amber warning
    QString headline, body;
    bool operator==(const Texts&) const = default;
};
// `note` says what became of the card (ejected, or why not); none when it stayed put.
Texts texts(const ImportPlan& plan, const ImportEngine::Result& result, bool allSafe,
            const std::optional<QString>& note);

// One row of the receipt card.
struct Row {
    enum Colour { ink, green, red };
    QString label, value;
    Colour colour = ink;
    bool operator==(const Row&) const = default;
};
// Counts are grouped as `locale` writes them ("1,204" in English).
std::vector<Row> rows(const ImportPlan& plan, const ImportEngine::Result& result, const QStringList& driveNames,
                      const QLocale& locale = QLocale());

struct CheckLine {
    QString text;
    bool passed = true;
    bool operator==(const CheckLine&) const = default;
};
std::vector<CheckLine> checkLines(const ImportPlan& plan, const ImportEngine::Result& result, int receiptsSaved);

// The folder name and when the import ended: "2026-03-14 · Sat 14 Mar 2026 · 16:05".
QString subtitle(const ImportPlan& plan, const ImportEngine::Result& result);

// What "Show Receipt" shows in the file manager: the receipts written, or, when none
// was, the main copy's folder (or, when the import never made it, the folder it goes in).
QStringList toReveal(const ImportPlan& plan, const QStringList& receipts);
}  // namespace DoneOutcome
