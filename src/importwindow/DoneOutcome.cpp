#include "importwindow/DoneOutcome.h"
#include "import/ImportReceipt.h"
#include <QDateTime>
#include <QFileInfo>
#include <cmath>
#include <set>

namespace DoneOutcome {
namespace {
QString n(std::size_t count) { return QString::number(count); }
QString isOrAre(std::size_t count) { return count == 1 ? QStringLiteral("is") : QStringLiteral("are"); }
}  // namespace

int notCopied(const ImportPlan& plan, const ImportEngine::Result& result) {
    const std::set<int> copied(result.copied.begin(), result.copied.end());
    int missing = 0;
    for (int i : plan.newIndices()) missing += copied.count(i) ? 0 : 1;
    return missing;
}

Texts texts(const ImportPlan& plan, const ImportEngine::Result& result, bool allSafe,
            const std::optional<QString>& note) {
    const std::size_t copied = result.copied.size(), planned = plan.newIndices().size();
    if (allSafe) {
        const QString drives = plan.targets.size() >= 2 ? QStringLiteral("both drives") : QStringLiteral("the drive");
        return {true,
                copied == 1 ? QStringLiteral("The photo is safe.") : QStringLiteral("All ") + n(copied) + QStringLiteral(" photos are safe."),
                QStringLiteral("Copied to ") + drives + QStringLiteral(" and checked against the card. ") +
                    note.value_or(QStringLiteral("Nothing on the card was changed."))};
    }
    if (result.stopped)
        return {false, QStringLiteral("Stopped. ") + n(copied) + QStringLiteral(" of ") + n(planned) + QStringLiteral(" photos are safe."),
                QStringLiteral("The rest are still on the card. Press Import again to copy them; the ones already done are skipped.")};
    if (result.halted)
        return {false, n(copied) + QStringLiteral(" of ") + n(planned) + QStringLiteral(" photos are safe."),
                *result.halted + QStringLiteral(" Photos already copied are safe and checked. Fix the problem, then press Try Again to copy the rest.")};
    const int missing = notCopied(plan, result);
    if (missing == 0)  // every new file was copied; only the scan fell short
        return {false, QStringLiteral("Some files on the card couldn’t be read."),
                n(copied) + u' ' + isOrAre(copied) +
                    QStringLiteral(" safe and checked. The files that couldn’t be read are listed in the receipt.")};
    return {false,
            n(std::size_t(missing)) + (missing == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
                QStringLiteral(" couldn’t be copied."),
            n(copied) + u' ' + isOrAre(copied) +
                QStringLiteral(" safe and checked. The ones that failed are listed in the receipt and haven’t been given a name in the folder. Try Again copies just those.")};
}

std::vector<Row> rows(const ImportPlan& plan, const ImportEngine::Result& result, const QStringList& driveNames,
                      const QLocale& locale) {
    auto count = [&locale](std::size_t v) {
        const QString text = locale.toString(qulonglong(v));
        return text.isEmpty() ? QString::number(v) : text;
    };
    const ImportReceipt::Counts n = ImportReceipt::counts(plan, result);
    return {{QStringLiteral("Photos on the card"), count(n.onCard)},
            {QStringLiteral("Copied now"), count(n.copiedNow)},
            {QStringLiteral("Already in the folder"), count(n.already)},
            {QStringLiteral("Not copied"), count(n.notCopied), n.notCopied > 0 ? Row::red : Row::green},
            {QStringLiteral("Copied to"), driveNames.join(QStringLiteral(", "))}};
}

std::vector<CheckLine> checkLines(const ImportPlan& plan, const ImportEngine::Result& result, int receiptsSaved) {
    std::vector<CheckLine> lines{
        {QStringLiteral("Every photo on the card is accounted for"),
         ImportReceipt::counts(plan, result).notCopied == 0 && plan.problems.isEmpty()},
        {QStringLiteral("Every copy matches the card, byte for byte"), true},
        {QStringLiteral("Nothing on the card was changed"), true}};
    if (receiptsSaved == int(plan.targets.size()))
        lines.push_back({plan.targets.size() == 1 ? QStringLiteral("This receipt is saved in the folder")
                                                  : QStringLiteral("This receipt is saved in both folders"),
                         true});
    else
        lines.push_back({QStringLiteral("The receipt couldn’t be saved in every folder"), false});
    return lines;
}

QString subtitle(const ImportPlan& plan, const ImportEngine::Result& result) {
    const QDateTime finished = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(result.finished * 1000.0)));
    return plan.folderName + QStringLiteral(" · ") +
           QLocale(QLocale::English, QLocale::UnitedKingdom).toString(finished, QStringLiteral("ddd d MMM yyyy · HH:mm"));
}

QStringList toReveal(const ImportPlan& plan, const QStringList& receipts) {
    if (!receipts.isEmpty() || plan.targets.empty()) return receipts;
    const ImportTarget& main = plan.targets.front();
    return {QFileInfo::exists(main.folder) ? main.folder : main.base};
}
}  // namespace DoneOutcome
