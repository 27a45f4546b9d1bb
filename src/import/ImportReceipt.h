#pragma once
#include "import/ImportEngine.h"

// The receipt left in each destination's import folder after an import, whatever its
// outcome, and the line appended to the application-wide import history.
namespace ImportReceipt {
// The receipt's counts. Every file of the plan is in exactly one of the last three, so
// onCard == copiedNow + already + notCopied: a file that some destination still lacks
// is not copied, even when another destination got it now.
struct Counts {
    std::size_t onCard = 0, copiedNow = 0, already = 0, notCopied = 0;
};
Counts counts(const ImportPlan& plan, const ImportEngine::Result& result);
// The receipt's text, lines joined with "\n" and a final "\n".
QString text(const ImportPlan& plan, const ImportEngine::Result& result, const std::optional<QString>& camera);
// The history object as one compact JSON line with sorted keys, without the "\n".
QByteArray historyLine(const ImportPlan& plan, const ImportEngine::Result& result);
// Writes a receipt into every target folder that exists and breaks no safety rule
// (ImportSafety), never over a file, and the history line into `historyFolder` (the
// app-support folder when absent). Returns the receipts written, in target order. Never
// fails.
QStringList write(const ImportPlan& plan, const ImportEngine::Result& result,
                  const std::optional<QString>& camera, const std::optional<QString>& historyFolder);
// "Quillmoor" in the user's application-data folder; not created here.
std::optional<QString> appSupportFolder();
// The new files the engine did not copy, ascending, with its reason: another try may copy
// them.
std::vector<std::pair<int, QString>> notReached(const ImportPlan& plan, const ImportEngine::Result& result);
// The files not copied, ascending, with the reason to show for each: those not reached and
// those no name could be given to.
std::vector<std::pair<int, QString>> notCopied(const ImportPlan& plan, const ImportEngine::Result& result);
}  // namespace ImportReceipt
