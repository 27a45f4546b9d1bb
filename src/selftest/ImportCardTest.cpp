/*
 * Runs a whole import from a mounted card into two folders and judges the outcome. The card is
 * found among the mounted ones and snapshotted, then scanned and planned, copied, compared by
 * hash, planned a second time and snapshotted again; ejecting comes last because the earlier steps
 * still read the card. One ImportRun serves throughout, and its answers arrive as signals, so each
 * step waits in a local event loop. Verdicts go through check, and the failure count in SelfTest
 * decides the result.
 */
#include "selftest/ImportCardTest.h"
#include "import/Cards.h"
#include "import/ImportReceipt.h"
#include "import/ImportRun.h"
#include "library/ByteCount.h"
#include "library/ShownName.h"
#include "platform/TerminationSignals.h"
#include "platform/Volumes.h"
#include "selftest/ImportChecks.h"
#include "selftest/SelfTest.h"
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace ImportCardTest {
namespace {
using SelfTest::check;

// Writes the line as UTF-8 with its own line end. Output is flushed only where run returns after
// an import.
void print(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Makes a path absolute and tidies it so it can be compared as text: "/media/x/../card/" becomes
// "/media/card". Symbolic links are not resolved.
QString location(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Names of cards, folders and files print as one line each (ShownName); so do messages
// that hold them.
QString shown(const QString& name) { return ShownName::of(name); }

// Scans and plans through the run, waiting for its answer.
ImportRun::Planned waitForPlan(ImportRun& run, const ImportSource& source, const QString& folderName,
                               const QStringList& bases) {
    ImportRun::Planned planned;
    QEventLoop loop;
    // The loop is the receiver, so the connection ends with it on return and the references caught
    // here can't outlive their variables. A later scan on the same run then reaches only its own
    // handler.
    QObject::connect(&run, &ImportRun::planned, &loop, [&](const ImportRun::Planned& p) {
        planned = p;
        loop.quit();
    });
    run.scan(source, folderName, bases);
    // The answer has to arrive while exec() is running, because a quit() given before it starts
    // has no effect and the wait would not end.
    loop.exec();
    return planned;
}

// Writes the texts as one bracketed list, so that a comma or quote inside a text can't be taken
// for the end of it. An empty list gives "[]".
QString quoted(const QStringList& texts) {
    QStringList out;
    for (QString t : texts) {
        t = ShownName::line(t);
        // Backslashes are doubled first. a"b becomes a\"b; in the other order the backslash added
        // for the quote would itself be doubled.
        t.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        out << u'"' + t + u'"';
    }
    return u'[' + out.join(QStringLiteral(", ")) + u']';
}
}  // namespace

// Returns early, without the closing summary, when a folder is missing from the arguments, when
// the card isn't found or when a signal ended the copying. Otherwise a failed check doesn't stop
// the later ones, and the summary counts them together.
bool run(const Args& args) {
    if (args.places.size() < 3) {
        print(QStringLiteral("usage: --import-test <card> <main> <backup>"));
        return false;
    }
    const QString cardPath = location(args.places[0]), mainBase = location(args.places[1]), backupBase = location(args.places[2]);
    const std::optional<int> expected = args.expectNew;

    const std::vector<ImportSource> cards = Cards::mounted();
    QStringList listed;
    for (const ImportSource& c : cards)
        listed << shown(c.name) + QStringLiteral(" at ") + shown(c.root) + QStringLiteral(" id ") +
                      shown(c.volumeID.value_or(QStringLiteral("none")));
    print(QStringLiteral("Cards: ") + listed.join(QStringLiteral("; ")));
    // Only the root of a card matches; the path of a folder inside it is not accepted.
    const auto found = std::find_if(cards.begin(), cards.end(), [&](const ImportSource& c) { return QDir::cleanPath(c.root) == cardPath; });
    if (found == cards.end()) {
        check(false, QStringLiteral("sees ") + shown(cardPath) + QStringLiteral(" as a camera card"));
        return false;
    }
    const ImportSource source = *found;
    check(true, QStringLiteral("sees ") + shown(source.name) + QStringLiteral(" as a camera card"));

    const QString folderName = QStringLiteral("2026-11-21 Greta & Olav");
    // The second plan further down uses the same folder name and bases, so it looks in the very
    // folders this import has filled.
    const QStringList bases{mainBase, backupBase};
    // Taken before the first scan, so that the comparison near the end covers both scans and the
    // copying. System items are left out on both sides.
    const QStringList before = ImportChecks::snapshot(source.root, true);
    ImportRun run;
    const ImportRun::Planned planned = waitForPlan(run, source, folderName, bases);
    const ImportPlan& plan = planned.plan;
    if (!planned.scan.files.empty())
        check(Cards::isOnCard(planned.scan.files.front().path), QStringLiteral("knows its photos are on a card (and keeps them read-only)"));
    check(!Cards::isOnCard(QDir::tempPath()), QStringLiteral("a normal folder isn't a card"));
    const std::vector<int> news = plan.newIndices();
    print(QStringLiteral("On the card: %1 · new: %2 · already imported: %3 · problems: %4")
              .arg(planned.scan.files.size()).arg(news.size()).arg(plan.doneIndices().size()).arg(quoted(planned.scan.problems)));
    // Checked only with --expect-new. Without it the number of new photos is printed but not
    // judged.
    if (expected)
        check(int(news.size()) == *expected, QStringLiteral("finds the %1 new photos (%2)").arg(*expected).arg(news.size()));
    check(planned.spaceProblems.isEmpty(), QStringLiteral("room on both drives"));

    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    ImportEngine::Result result;
    bool stoppedBySignal = false;
    {
        // The history goes into a private folder of its own, not a fixed name in /tmp.
        QTemporaryDir history(QDir::tempPath() + QStringLiteral("/quillmoor-history-XXXXXX"));
        // The block around these lines limits their life: at its end the temporary history folder
        // is removed and the signal handling stops.
        ImportRun::Options options;
        options.historyFolder = history.path();
        QEventLoop loop;
        QObject::connect(&run, &ImportRun::finished, &loop, [&](const ImportEngine::Result& r, const QStringList&) {
            result = r;
            loop.quit();
        });
        // Ended from outside, the run stops as Stop does: the photo in hand is finished and
        // checked or its partial file removed, and nothing else is begun.
        TerminationSignals ending;
        QObject::connect(&ending, &TerminationSignals::received, &run, [&run, &stoppedBySignal] {
            stoppedBySignal = true;
            run.stop();
        });
        // A refused import is not waited for, since no finished signal would end the loop. The
        // result then stays as it was created, and the checks below judge that.
        const QStringList refused = run.start(plan, planned.camera, options);
        for (const QString& reason : refused) print(QStringLiteral("Refused: ") + ShownName::line(reason));
        if (refused.isEmpty()) loop.exec();
    }
    const double seconds = double(QDateTime::currentMSecsSinceEpoch() - start) / 1000.0;
    std::int64_t bytes = 0;  // what was copied, not what was planned
    for (int i : result.copied) bytes += plan.files[std::size_t(i)].size;
    print(QStringLiteral("Copied %1 photos (%2) to two places in %3 s")
              .arg(result.copied.size()).arg(ByteCount::file(bytes)).arg(seconds, 0, 'f', 1));
    // Once stopped from outside, the run reports a failure and leaves. The checks below expect a
    // full import, and the second scan and the eject would only delay the ending.
    if (stoppedBySignal) {
        check(false, QStringLiteral("copies every new photo to both places (stopped by a signal)"));
        std::fflush(stdout);
        return false;
    }
    // Judged as the receipt judges it: every file on the card, whether the plan could name it or not.
    const auto missing = ImportReceipt::notCopied(plan, result);
    // Adds photos that were planned but not copied to those the plan couldn't take in: 2 missing
    // and 1 problem print as "(3 not copied)". A halted import fails the check even when this is
    // 0.
    const qsizetype short_ = qsizetype(missing.size()) + plan.problems.size();
    check(short_ == 0 && !result.halted,
          QStringLiteral("copies every new photo to both places") +
              (short_ > 0 ? QStringLiteral(" (%1 not copied)").arg(short_) : QString()));
    for (const auto& [i, why] : missing)
        print(QStringLiteral("  ") + plan.files[std::size_t(i)].shownRelative() + QStringLiteral("  ") + ShownName::line(why));
    for (const QString& problem : plan.problems) print(QStringLiteral("  ") + ShownName::line(problem));
    check(ImportChecks::copiesMatch(plan, result), QStringLiteral("every copy matches the card"));

    // Files left out are in no folder: the card still holds something new.
    const ImportPlan after = waitForPlan(run, source, folderName, bases).plan;
    const std::size_t newAfter = after.newIndices().size(), leftOutAfter = after.unnamedIndices().size();
    // Gathers the reasons why the second plan isn't empty. With 3 new and 1 left out the line ends
    // in " (3 new, 1 left out, in no folder)".
    QStringList still;
    if (newAfter > 0) still << QStringLiteral("%1 new").arg(newAfter);
    if (leftOutAfter > 0) still << QStringLiteral("%1 left out, in no folder").arg(leftOutAfter);
    check(still.isEmpty(), QStringLiteral("straight after, nothing on the card is new") +
                               (still.isEmpty() ? QString() : QStringLiteral(" (") + still.join(QStringLiteral(", ")) + u')'));
    check(ImportChecks::snapshot(source.root, true) == before, QStringLiteral("the card is exactly as it was"));

    // The snapshot above had to come first, since it reads the card by its path.
    if (args.eject) {
        QString error;
        QEventLoop loop;
        QObject::connect(&run, &ImportRun::ejected, &loop, [&](const QString& e) {
            error = e;
            loop.quit();
        });
        run.eject(source.root);
        loop.exec();
        // An empty error alone isn't enough: the DCIM folder must also be gone from the card's
        // path.
        if (error.isEmpty())
            check(!QFileInfo::exists(source.root + QStringLiteral("/DCIM")), QStringLiteral("ejects the card"));
        else
            check(false, QStringLiteral("ejects the card (") + ShownName::line(error) + u')');
    }

    // The count belongs to SelfTest, not to this run, so failures recorded earlier in the same
    // process would show here too.
    if (SelfTest::failures == 0) print(QStringLiteral("\nAll import checks passed"));
    else print(QStringLiteral("\n%1 import check(s) failed").arg(SelfTest::failures));
    std::fflush(stdout);
    return SelfTest::failures == 0;
}
}  // namespace ImportCardTest
