/*
 * Turns an ended import's plan and result into the words of the done screen. texts picks headline
 * and body by testing all safe, stopped and halted in that order, and leaves the rest to
 * shortOfTheCopy. The files that were missed come from ImportReceipt::notReached, the figures in
 * rows and checkLines from ImportReceipt::counts. Nothing is kept between calls, so the functions
 * can be called in any order.
 */
#include "importwindow/DoneOutcome.h"
#include "import/ImportReceipt.h"
#include "import/LeftOutWords.h"
#include "import/SourceWords.h"
#include "importwindow/DrivePaths.h"
#include <QDateTime>
#include <QFileInfo>
#include <cmath>

namespace DoneOutcome {
namespace {
QString n(std::size_t count) { return QString::number(count); }
// Zero takes the plural: "0 are safe and checked."
QString isOrAre(std::size_t count) { return count == 1 ? QStringLiteral("is") : QStringLiteral("are"); }

// The new files the import tried and did not copy, ascending.
std::vector<int> notReached(const ImportPlan& plan, const ImportEngine::Result& result) {
    // Only the indices are kept; the reason paired with each is dropped, as LeftOutWords::groups
    // is given a bare list.
    std::vector<int> out;
    for (const auto& [i, why] : ImportReceipt::notReached(plan, result)) out.push_back(i);
    return out;
}

// One sentence for each reason files were left out, which another try alone can't change:
// " 3 couldn’t be copied because names on the card differ only in letter case (…); rename
// one on the card, then import again."
QString leftOutText(const ImportPlan& plan, const std::vector<LeftOutWords::Group>& groups) {
    // Each sentence brings its own leading space, so the result can go straight after other text;
    // no groups give an empty string.
    QString text;
    for (const LeftOutWords::Group& g : groups)
        text += u' ' + n(g.files.size()) + QStringLiteral(" couldn’t be copied because ") + LeftOutWords::reason(plan, g) +
                QStringLiteral("; ") + LeftOutWords::remedy(plan, g) + QStringLiteral(", then import again.");
    return text;
}

// Files were not copied, or the scan couldn't read some: what failed (Try Again copies
// it), what was left out and why, and what couldn't be read.
Texts shortOfTheCopy(const ImportPlan& plan, const ImportEngine::Result& result) {
    const std::vector<int> tried = notReached(plan, result);
    const std::size_t copied = result.copied.size(), failed = tried.size();
    const auto groups = LeftOutWords::groups(plan, tried);
    // Counted apart from the failed files because the body offers Try Again for those alone, while
    // the headline adds the two: 1 failed and 2 left out read "3 photos couldn’t be copied."
    std::size_t leftOut = 0;
    for (const auto& g : groups) leftOut += g.files.size();
    const QString safe = n(copied) + u' ' + isOrAre(copied) + QStringLiteral(" safe and checked.");
    const QString unread = QStringLiteral("Some files ") + SourceWords::onThe(plan.source) + QStringLiteral(" couldn’t be read");
    // Nothing failed and nothing was left out, so the files the scan couldn't read become the
    // headline, without a number.
    if (failed + leftOut == 0)
        return {false, unread + u'.', safe + QStringLiteral(" The files that couldn’t be read are listed in the receipt.")};
    QString body = safe;
    if (failed > 0)
        body += QStringLiteral(" The ones that failed are listed in the receipt and haven’t been given a name in the folder. Try Again copies just those.");
    body += leftOutText(plan, groups);
    // Unread files are added to the body only when nothing failed; the headline then counts just
    // the files left out.
    if (failed == 0 && !plan.problems.isEmpty()) body += u' ' + unread + QStringLiteral("; the receipt lists them.");
    return {false,
            n(failed + leftOut) + (failed + leftOut == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
                QStringLiteral(" couldn’t be copied."),
            body};
}
}  // namespace

int notCopied(const ImportPlan& plan, const ImportEngine::Result& result) { return int(notReached(plan, result).size()); }

// The last test counts new files that failed or were not reached, so a missing file is noticed
// even when result.failed is empty and the import was neither stopped nor halted.
bool tryAgainHelps(const ImportPlan& plan, const ImportEngine::Result& result) {
    return !result.failed.empty() || result.stopped || result.halted || !plan.problems.isEmpty() ||
           notCopied(plan, result) > 0;
}

// `allSafe` is the caller's verdict and is taken as given, ahead of the result's own flags. An
// import both stopped and halted is worded as stopped. Every ending but the first returns safe as
// false.
Texts texts(const ImportPlan& plan, const ImportEngine::Result& result, bool allSafe,
            const std::optional<QString>& note) {
    const std::size_t copied = result.copied.size(), planned = plan.newIndices().size();
    const QString source = SourceWords::the(plan.source), onSource = SourceWords::onThe(plan.source);
    if (allSafe) {
        const QString drives = DrivePaths::copiesGoTo(plan);
        // A note takes the place of the closing "Nothing … was changed." sentence, which stands
        // only when there is none.
        return {true,
                copied == 1 ? QStringLiteral("The photo is safe.") : QStringLiteral("All ") + n(copied) + QStringLiteral(" photos are safe."),
                QStringLiteral("Copied to ") + drives + QStringLiteral(" and checked against ") + source + QStringLiteral(". ") +
                    note.value_or(QStringLiteral("Nothing ") + onSource + QStringLiteral(" was changed."))};
    }
    // What another try can't copy is said after what it can.
    const QString leftOut = leftOutText(plan, LeftOutWords::groups(plan, notReached(plan, result)));
    // The count is set against the plan's new files, not the whole card: with 12 of 40 new ones
    // done the headline reads "Stopped. 12 of 40 photos are safe."
    if (result.stopped)
        return {false, QStringLiteral("Stopped. ") + n(copied) + QStringLiteral(" of ") + n(planned) + QStringLiteral(" photos are safe."),
                QStringLiteral("The rest are still ") + onSource +
                    QStringLiteral(". Press Import again to copy them; the ones already done are skipped.") + leftOut};
    // result.halted holds the reason in words; it opens the body, and the general advice follows
    // it.
    if (result.halted)
        return {false, n(copied) + QStringLiteral(" of ") + n(planned) + QStringLiteral(" photos are safe."),
                *result.halted + QStringLiteral(" Photos already copied are safe and checked. Fix the problem, then press Try Again to copy the rest.") +
                    leftOut};
    return shortOfTheCopy(plan, result);
}

std::vector<Row> rows(const ImportPlan& plan, const ImportEngine::Result& result, const QStringList& driveNames,
                      const QLocale& locale) {
    // Falls back to plain digits if the locale gives an empty text, so a row doesn't end up
    // without its number.
    auto count = [&locale](std::size_t v) {
        const QString text = locale.toString(qulonglong(v));
        return text.isEmpty() ? QString::number(v) : text;
    };
    // This `n` hides the helper n() for the rest of the function, where numbers go through count
    // instead.
    const ImportReceipt::Counts n = ImportReceipt::counts(plan, result);
    // "Not copied" is red from 1 up and green at 0; the other rows keep the default ink. A single
    // drive holding both folders is named once, otherwise the names are joined with commas, and an
    // empty list leaves the value empty.
    return {{QStringLiteral("Photos ") + SourceWords::onThe(plan.source), count(n.onCard)},
            {QStringLiteral("Copied now"), count(n.copiedNow)},
            {QStringLiteral("Already in the folder"), count(n.already)},
            {QStringLiteral("Not copied"), count(n.notCopied), n.notCopied > 0 ? Row::red : Row::green},
            {QStringLiteral("Copied to"), plan.oneDrive && !driveNames.isEmpty()
                                              ? driveNames.first() + QStringLiteral(" (both folders)")
                                              : driveNames.join(QStringLiteral(", "))}};
}

std::vector<CheckLine> checkLines(const ImportPlan& plan, const ImportEngine::Result& result, int receiptsSaved) {
    // Only the first of these three depends on the plan and result: it fails if a file was not
    // copied or the scan met a problem. The other two are stated as passed in every case.
    std::vector<CheckLine> lines{
        {QStringLiteral("Every photo %1 is accounted for").arg(SourceWords::onThe(plan.source)),
         ImportReceipt::counts(plan, result).notCopied == 0 && plan.problems.isEmpty()},
        {QStringLiteral("Every copy matches %1, byte for byte").arg(SourceWords::the(plan.source)), true},
        {QStringLiteral("Nothing %1 was changed").arg(SourceWords::onThe(plan.source)), true}};
    // One receipt is due for each target: with two targets and one receipt saved, the failed line
    // is shown.
    if (receiptsSaved == int(plan.targets.size()))
        lines.push_back({plan.targets.size() == 1 ? QStringLiteral("This receipt is saved in the folder")
                                                  : QStringLiteral("This receipt is saved in both folders"),
                         true});
    else
        lines.push_back({QStringLiteral("The receipt couldn’t be saved in every folder"), false});
    return lines;
}

QString subtitle(const ImportPlan& plan, const ImportEngine::Result& result) {
    // result.finished is in seconds and may have a fraction; it is rounded to the nearest
    // millisecond, so 10.0006 becomes 10001, and shown in local time.
    const QDateTime finished = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(result.finished * 1000.0)));
    // The locale is fixed so that day and month names stay English whatever the system's language,
    // unlike the numbers in rows, which follow the locale passed in.
    return plan.folderName + QStringLiteral(" · ") +
           QLocale(QLocale::English, QLocale::UnitedKingdom).toString(finished, QStringLiteral("ddd d MMM yyyy · HH:mm"));
}

QStringList toReveal(const ImportPlan& plan, const QStringList& receipts) {
    // Without targets there is no folder to fall back on and front() would be undefined, so the
    // empty list is returned as it is.
    if (!receipts.isEmpty() || plan.targets.empty()) return receipts;
    const ImportTarget& main = plan.targets.front();
    return {QFileInfo::exists(main.folder) ? main.folder : main.base};
}
}  // namespace DoneOutcome
