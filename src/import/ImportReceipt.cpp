/*
 * Reports how an import ended, as a text receipt in the destination folders and one JSON line in a
 * common history. Both come from the plan, which says what was wanted, and the engine's result,
 * which says what happened. notReached() compares the two, notCopied() adds the files the plan
 * itself left out, and counts(), text() and historyLine() build on that, so their numbers agree.
 * write() needs the final result; it renders the text once and puts the same bytes in each folder.
 */
#include "import/ImportReceipt.h"
#include "import/FileHasher.h"
#include "import/ImportSafety.h"
#include "import/LeftOutWords.h"
#include "import/SourceWords.h"
#include "library/ByteCount.h"
#include "library/ShownName.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStandardPaths>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>

namespace ImportReceipt {
namespace {
// Seconds since 1970 are rounded to whole milliseconds, so 1.5 becomes 1500, and shown in the
// computer's time zone. The fixed locale keeps month names English whatever the user's language.
QString britishTime(double seconds, const QString& pattern) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)));
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(t, pattern);
}

bool contains(const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); }

// Creates a new file with the text; refuses an existing one. 0 or errno.
int writeNew(const QString& path, const QByteArray& bytes) {
    const QByteArray p = path.toUtf8();
    // O_EXCL makes the check for an existing file and the creation a single step, so a file that
    // turns up in between isn't overwritten.
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    try {
        writeAll(fd, bytes.constData(), bytes.size(), path);
    } catch (const ImportFailure&) {
        ::close(fd);
        ::unlink(p.constData());  // our own half-written receipt
        // Must differ from EEXIST: write() then gives up on this folder instead of trying the next
        // name.
        return EIO;
    }
    ::close(fd);
    return 0;
}

bool listed(const std::vector<std::pair<int, QString>>& files, int i) {
    return std::any_of(files.begin(), files.end(), [i](const auto& f) { return f.first == i; });
}

// What was not copied: first what another try may copy, then what it can't until the
// source or the folder name changes, each under a heading that says so.
QStringList notEverything(const ImportPlan& plan, const ImportEngine::Result& result) {
    QStringList l;
    // Goes in front of whichever paragraph comes first and is emptied once used, so later
    // paragraphs start with their own sentence.
    QString heading = QStringLiteral("NOT EVERYTHING WAS COPIED. ");
    auto fileLine = [&](int i, const QString& why) {
        l << QStringLiteral("  ") + plan.files[std::size_t(i)].shownRelative() + QStringLiteral("  ") + ShownName::line(why);
    };
    const auto again = notReached(plan, result);
    if (!again.empty() || !plan.problems.isEmpty()) {
        l << heading + QStringLiteral("These need another try:");
        heading.clear();
        for (const auto& [i, why] : again) fileLine(i, why);
        for (const QString& p : plan.problems) l << QStringLiteral("  ") + ShownName::line(p);
    }
    std::vector<int> tried;
    for (const auto& [i, why] : again) tried.push_back(i);
    const auto leftOut = plan.leftOut();
    for (const LeftOutWords::Group& group : LeftOutWords::groups(plan, tried)) {
        l << heading + LeftOutWords::sentence(plan, group);
        heading.clear();
        // A group holds only indices, so the reasons are looked up in the plan's own list, whose
        // order the lines follow.
        for (const auto& [i, why] : leftOut)
            if (contains(group.files, i)) fileLine(i, why.why);
    }
    return l;
}
}  // namespace

// Drops the copied files from the plan's new ones and gives the rest the engine's reason. A file
// with neither a copy nor a failure is one the import stopped before.
std::vector<std::pair<int, QString>> notReached(const ImportPlan& plan, const ImportEngine::Result& result) {
    std::vector<std::pair<int, QString>> out;
    for (int i : plan.newIndices()) {
        if (contains(result.copied, i)) continue;
        const auto f = result.failed.find(i);
        out.push_back({i, f != result.failed.end() ? f->second : QStringLiteral("not copied (the import stopped first)")});
    }
    return out;
}

// A file may be both unreached and left out, for instance when it failed for one destination and
// had no free name in the other. It is listed once, with the engine's reason, because notReached()
// goes in first. Left-out files are appended after those, so the sort is needed to bring back the
// order of the plan's files.
std::vector<std::pair<int, QString>> notCopied(const ImportPlan& plan, const ImportEngine::Result& result) {
    std::vector<std::pair<int, QString>> out = notReached(plan, result);
    for (const auto& [i, why] : plan.leftOut())
        if (!listed(out, i)) out.push_back({i, why.why});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// A file in result.copied still counts as not copied when notCopied() lists it. Take 10 files, 4
// of them already there, 5 copied and 2 missing, one of which is among the 5: copiedNow is 4, and
// 4 + 4 + 2 makes 10.
Counts counts(const ImportPlan& plan, const ImportEngine::Result& result) {
    const auto missing = notCopied(plan, result);
    Counts c;
    c.onCard = plan.files.size();
    c.already = plan.doneIndices().size();
    c.notCopied = missing.size();
    for (int i : result.copied)
        c.copiedNow += std::none_of(missing.begin(), missing.end(), [i](const auto& m) { return m.first == i; }) ? 1 : 0;
    return c;
}

QString text(const ImportPlan& plan, const ImportEngine::Result& result, const std::optional<QString>& camera) {
    // Names and messages come from the card and the drives: each goes in as one line.
    QStringList l;
    l << QStringLiteral("Quillmoor import receipt") << QString();
    l << QStringLiteral("From:      ") + ShownName::of(plan.source.name) +
             (camera ? QStringLiteral(" (") + ShownName::of(*camera) + u')' : QString());
    // The 11 spaces are as wide as "Copied to: ", so further folders line up under the first.
    for (std::size_t k = 0; k < plan.targets.size(); ++k)
        l << (k == 0 ? QStringLiteral("Copied to: ") : QString(11, u' ')) + ShownName::of(plan.targets[k].folder);
    l << QStringLiteral("Started:   ") + britishTime(result.started, QStringLiteral("d MMM yyyy, HH:mm:ss"));
    l << QStringLiteral("Finished:  ") + britishTime(result.finished, QStringLiteral("d MMM yyyy, HH:mm:ss"));
    l << QString();
    const auto missing = notCopied(plan, result);
    const Counts n = counts(plan, result);
    // The values line up in column 25 whichever way the source is named.
    const QString source = SourceWords::onThe(plan.source);
    l << (source.left(1).toUpper() + source.mid(1) + u':').leftJustified(24) + QString::number(n.onCard);
    l << QStringLiteral("Copied now:             ") + QString::number(n.copiedNow);
    l << QStringLiteral("Already in the folder:  ") + QString::number(n.already);
    l << QStringLiteral("Not copied:             ") + QString::number(n.notCopied);
    l << QString();
    // Problems met by the scan count as much as missing files: what the scan couldn't list may not
    // be in the counts, which could then look complete.
    if (!missing.empty() || !plan.problems.isEmpty()) {
        l << notEverything(plan, result);
    } else {
        l << QStringLiteral("Every photo %1 is accounted for.").arg(source);
        l << QStringLiteral("Every copy was read back from the drive and matched %1 (SHA-256).").arg(SourceWords::the(plan.source));
    }
    l << QStringLiteral("Nothing %1 was changed.").arg(source);
    if (result.halted) l << QString() << ShownName::line(*result.halted);
    l << QString() << QStringLiteral("Copied now:");
    for (int i : result.copied) {
        const SourceFile& f = plan.files[std::size_t(i)];
        QString line = QStringLiteral("  ") + f.shownRelative() + QStringLiteral("  ") + ByteCount::file(f.size) +
                       QStringLiteral("  sha256 ") + result.hashes.value(i);
        // The distinct names the file got over all destinations. The note is dropped only when
        // there is a single one and it is the card's own. IMG_1.JPG kept in one folder but
        // numbered in the other gives "saved as IMG_1-2.JPG, IMG_1.JPG".
        QStringList names;
        for (const auto& saved : result.saved)
            if (saved.contains(i) && !names.contains(saved.value(i))) names << saved.value(i);
        if (!(names.size() == 1 && names.first() == f.name())) {
            std::sort(names.begin(), names.end());
            // Done last, so that the comparison and the sort above work on the real names.
            for (QString& name : names) name = ShownName::of(name);
            line += QStringLiteral("  saved as ") + names.join(QStringLiteral(", "));
        }
        l << line;
    }
    return l.join(u'\n') + u'\n';
}

// QJsonObject sorts its keys, so the order of the inserts doesn't matter. Names go in as they are,
// without ShownName: JSON escapes line breaks, so the entry still takes one line.
QByteArray historyLine(const ImportPlan& plan, const ImportEngine::Result& result) {
    QJsonObject o;
    QJsonArray to;
    for (const ImportTarget& t : plan.targets) to.append(t.folder);
    o.insert("already", qint64(plan.doneIndices().size()));  // == counts().already
    o.insert("at", result.finished);
    o.insert("card", plan.source.name);
    const Counts n = counts(plan, result);
    o.insert("copied", qint64(n.copiedNow));
    o.insert("notCopied", qint64(n.notCopied));
    o.insert("to", to);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<QString> appSupportFolder() {
    // The generic data folder plus a fixed name, so the path doesn't depend on the application
    // name set in Qt. When there is no such folder, write() skips the history.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return std::nullopt;
    return data + QStringLiteral("/Quillmoor");
}

QStringList write(const ImportPlan& plan, const ImportEngine::Result& result,
                  const std::optional<QString>& camera, const std::optional<QString>& historyFolder) {
    const QByteArray receipt = text(plan, result, camera).toUtf8();
    // Dots replace the colons of the time, which some file systems refuse in names. The stamp
    // stops at the minute, so two imports that finish within one minute want the same name.
    const QString stamp = britishTime(result.finished, QStringLiteral("yyyy-MM-dd HH.mm"));
    QStringList written;
    for (std::size_t k = 0; k < plan.targets.size(); ++k) {
        const ImportTarget& t = plan.targets[k];
        // Asked again at the end: a folder that now leads onto the card gets nothing.
        const auto role = k == 0 ? ImportSafety::Role::main : ImportSafety::Role::backup;
        // No folder is created for a receipt: where the import folder doesn't exist, that
        // destination gets none.
        if (!QFileInfo(t.folder).isDir() || ImportSafety::destinationProblem(role, t.base, plan.source, plan.folderName)) continue;
        // The second receipt of a minute ends in "-2.txt", and so on up to "-99.txt". Only a taken
        // name leads to another attempt; any other error ends the loop, and the folder is missing
        // from the returned list.
        for (int n = 1; n <= 99; ++n) {
            const QString path = t.folder + QStringLiteral("/Quillmoor Import ") + stamp +
                                 (n == 1 ? QString() : u'-' + QString::number(n)) + QStringLiteral(".txt");
            const int err = writeNew(path, receipt);
            if (err == EEXIST) continue;  // also when the name was taken a moment ago
            if (err == 0) written << path;
            break;
        }
    }
    const std::optional<QString> folder = historyFolder ? historyFolder : appSupportFolder();
    if (folder) {
        // The outcome isn't checked here: without the folder the open below fails, and the history
        // goes without this line.
        QDir().mkpath(*folder);
        const QByteArray line = historyLine(plan, result) + '\n';
        const QByteArray path = (*folder + QStringLiteral("/import-history.jsonl")).toUtf8();
        // O_APPEND puts the line at the current end of the file, so earlier entries stay.
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            try {
                writeAll(fd, line.constData(), line.size(), *folder);
            } catch (const ImportFailure&) {
            }
            ::close(fd);
        }
    }
    return written;
}
}  // namespace ImportReceipt
