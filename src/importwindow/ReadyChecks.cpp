/*
 * Turns one set of inputs into all that is said before an import: the rows of checks, whether the
 * import may start, the button's words and the footer. The blocking rows come first, and the
 * plan's rows are added only if there are none of those. The button's label and the footer follow
 * the plan even while something blocks. Nothing is kept between calls, and whether a drive is
 * connected is asked anew each time.
 */
#include "importwindow/ReadyChecks.h"
#include "import/ImportSafety.h"
#include "import/LeftOutWords.h"
#include "import/SourceWords.h"
#include "import/UnshownFiles.h"
#include "importwindow/DrivePaths.h"
#include "platform/Volumes.h"
#include <QDateTime>

namespace ReadyChecks {
namespace {
using ImportSafety::Role;

QString n(qsizetype count) { return QString::number(count); }

// Rows 1 to 7: what blocks the import.
// What the rows call the source: the card, or the folder chosen instead of one.
ImportSource sourceOf(const Inputs& in) { return in.source.value_or(ImportSource{{}, {}, true, {}}); }

// evaluate takes any row added here as blocking, even the neutral one about a missing source, so a
// row that should only inform belongs in planRows. The name must already be trimmed.
void blockingRows(const Inputs& in, const QString& name, std::vector<Row>& rows) {
    if (!in.source) rows.push_back({QStringLiteral("Put a card in, or choose a folder of photos with Change…"), neutral});
    if (!in.main) rows.push_back({QStringLiteral("Choose where the photos go"), problem});
    const std::pair<Role, const std::optional<QString>*> destinations[] = {{Role::main, &in.main}, {Role::backup, &in.backup}};
    for (const auto& [role, base] : destinations) {
        // One star gives the optional, two give the folder inside it; a destination that was not
        // chosen is passed over.
        if (!*base) continue;
        const bool main = role == Role::main;
        // At most one row for each destination: the folder itself is looked at only when its drive
        // is connected.
        if (!Volumes::driveConnected(**base)) {
            rows.push_back({QStringLiteral("The %1 drive isn’t connected. Plug it in, or %2.")
                                .arg(main ? QStringLiteral("main") : QStringLiteral("backup"),
                                     main ? QStringLiteral("choose another folder") : QStringLiteral("remove the backup copy")),
                            problem});
        } else if (const auto p = ImportSafety::destinationProblem(role, **base, in.source, name)) {
            rows.push_back({*p, problem});
        }
    }
    if (in.main && in.backup && ImportSafety::sameFolder(*in.main, *in.backup))
        rows.push_back({QString::fromUtf8(ImportSafety::sameFolderProblem), problem});
    // The folder's name is judged only once there is a source, so an empty screen does not
    // complain about it.
    if (in.source && !ImportSafety::folderNameAcceptable(name))
        rows.push_back({QString::fromUtf8(ImportSafety::folderNameProblem), problem});
}

// New files the browser will not list, with their extensions (a handful at most).
std::optional<QString> unshownRow(const ImportPlan& plan) {
    const UnshownFiles::Summary unshown = UnshownFiles::of(plan);
    if (unshown.count == 0) return std::nullopt;
    constexpr qsizetype named = 5;
    // Six extensions give the first five and then ", …"; five or fewer are all named.
    QString kinds = unshown.extensions.mid(0, named).join(QStringLiteral(", "));
    if (unshown.extensions.size() > named) kinds += QStringLiteral(", …");
    const bool one = unshown.count == 1;
    return n(unshown.count) + (one ? QStringLiteral(" file isn’t") : QStringLiteral(" files aren’t")) +
           QStringLiteral(" a photo or video Quillmoor shows") +
           (kinds.isEmpty() ? QString() : QStringLiteral(" (") + kinds + u')') +
           (one ? QStringLiteral(". It’s") : QStringLiteral(". They’re")) +
           QStringLiteral(" copied and checked all the same.");
}

// Rows 7 to 13: what the plan will do.
void planRows(const Inputs& in, std::vector<Row>& rows) {
    // evaluate calls this only when there is a plan, so it is used without a test.
    const ImportPlan& plan = *in.plan;
    for (const QString& p : in.spaceProblems) rows.push_back({p, problem});
    // One target speaks of the drive, two on the same drive of both copies, and two on separate
    // drives of both drives.
    if (in.spaceProblems.isEmpty())
        rows.push_back({plan.targets.size() < 2 ? QStringLiteral("There’s room on the drive")
                        : plan.oneDrive         ? QStringLiteral("There’s room on the drive for both copies")
                                                : QStringLiteral("There’s room on both drives"),
                        ok});
    if (const int r = plan.renamedCount(); r == 0)
        rows.push_back({QStringLiteral("No name clashes with photos already in the folder"), ok});
    else
        rows.push_back({n(r) + (r == 1 ? QStringLiteral(" photo shares its name") : QStringLiteral(" photos share their names")) +
                            QStringLiteral(" with a different photo already in the folder. ") +
                            (r == 1 ? QStringLiteral("It") : QStringLiteral("They")) +
                            QStringLiteral("’ll get “-2” on the end, so nothing is overwritten."),
                        warn});
    // Only with two targets is there a backup to catch up.
    if (const int k = plan.backupCatchUp(); plan.targets.size() >= 2 && k > 0)
        rows.push_back({n(k) + (k == 1 ? QStringLiteral(" photo is") : QStringLiteral(" photos are")) +
                            QStringLiteral(" already in the main copy but not the backup, so ") +
                            (k == 1 ? QStringLiteral("it’ll") : QStringLiteral("they’ll")) +
                            QStringLiteral(" be added to the backup."),
                        warn});
    // Files no try will copy as things stand: why, and what to do about it.
    for (const LeftOutWords::Group& group : LeftOutWords::groups(plan))
        rows.push_back({LeftOutWords::sentence(plan, group), problem});
    // Five problems give three rows and "…and 2 more"; exactly three give no closing row.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, plan.problems.size()); ++i) rows.push_back({plan.problems[i], problem});
    if (plan.problems.size() > 3)
        rows.push_back({QStringLiteral("…and ") + n(plan.problems.size() - 3) + QStringLiteral(" more that couldn’t be read"), problem});
    if (const auto unshown = unshownRow(plan)) rows.push_back({*unshown, warn});
    rows.push_back({QStringLiteral("Every photo is checked against %1 after copying").arg(SourceWords::the(sourceOf(in))), ok});
}

// What the import will do with every file of the source: copy it, skip it, or leave it
// out; it never says all is in the folder while a file is left out.
QString footerOf(const Inputs& in) {
    // Without a plan the source is still being read, or there is no source and the footer stays
    // empty.
    if (!in.plan) return in.source ? QStringLiteral("Reading %1…").arg(SourceWords::the(*in.source)) : QString();
    const ImportPlan& plan = *in.plan;
    // The footer counts freshIndices and the button in evaluate counts newIndices; these are
    // separate lists of the plan, so don't take one number for the other.
    const qsizetype news = qsizetype(plan.freshIndices().size()), earlier = qsizetype(plan.doneIndices().size()),
                    leftOut = qsizetype(plan.unnamedIndices().size());
    // A source without files also has nothing new and nothing left out, but must not be told that
    // everything is already there; it goes on to "0 new will be copied".
    if (news == 0 && leftOut == 0 && !plan.files.empty())
        return QStringLiteral("Everything %1 is already in this folder.").arg(SourceWords::onThe(sourceOf(in)));
    QStringList text;
    // Left out when nothing is new but some files can't be copied: the footer then speaks only of
    // the earlier and the left-out ones.
    if (news > 0 || leftOut == 0)
        text << n(news) + QStringLiteral(" new will be copied to ") + DrivePaths::copiesGoTo(plan) +
                    QStringLiteral(" and checked.");
    if (earlier > 0) {
        // lastImport is in seconds, hence the 1000 for milliseconds. Its local date is compared
        // with the day given in the inputs, not with the clock.
        const bool today = plan.lastImport &&
                           QDateTime::fromMSecsSinceEpoch(qint64(*plan.lastImport * 1000.0)).date() == in.today;
        text << n(earlier) + (earlier == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) +
                    QStringLiteral(" imported ") + (today ? QStringLiteral("earlier today") : QStringLiteral("earlier")) +
                    (earlier == 1 ? QStringLiteral(" and is skipped.") : QStringLiteral(" and are skipped."));
    }
    if (leftOut > 0)
        text << n(leftOut) +
                    (leftOut == 1 ? QStringLiteral(" can’t be copied and stays only ") : QStringLiteral(" can’t be copied and stay only ")) +
                    SourceWords::onThe(sourceOf(in)) + u'.';
    return text.join(u' ');
}
}  // namespace

Outcome evaluate(const Inputs& in) {
    Outcome out;
    const QString name = ImportSafety::trimmedName(in.folderText);
    blockingRows(in, name, out.rows);
    // Read before planRows runs, because that adds rows which are merely good news and would
    // otherwise count as blocking.
    out.blocked = !out.rows.empty();
    if (in.plan && !out.blocked) {
        planRows(in, out.rows);
        // The plan's other rows are still shown beside the ones about space.
        out.blocked = !in.spaceProblems.isEmpty();  // too little room blocks too
    }
    const qsizetype news = in.plan ? qsizetype(in.plan->newIndices().size()) : 0;
    // All four must hold. The label below looks only at the plan, so it can say "Import 12 photos"
    // while the button is off.
    out.importEnabled = in.plan && !out.blocked && news > 0 && in.hasScan;
    if (!in.plan) out.buttonLabel = QStringLiteral("Import");
    else if (news == 0)
        out.buttonLabel = in.plan->unnamedIndices().empty() ? QStringLiteral("Nothing new to import")
                                                             : QStringLiteral("Nothing can be imported");
    else out.buttonLabel = QStringLiteral("Import ") + n(news) + (news == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
    out.footer = footerOf(in);
    return out;
}
}  // namespace ReadyChecks
