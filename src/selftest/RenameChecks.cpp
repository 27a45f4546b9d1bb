/*
 * Puts the rename code through three layers: templates rendered on their own, plans made for
 * generated files in a work folder, and moves performed on disk. The plans hand their moves to
 * Renamer::perform, and file contents or sorted folder listings show where the files ended up. The
 * steps share one folder and depend on their order: the undo has to bring back the old names
 * because the last plan starts from them again.
 */
#include "fileops/RenamePlan.h"
#include "fileops/RenameTemplate.h"
#include "fileops/Renamer.h"
#include "formats/MediaKind.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestFiles.h"
#include "selftest/SelfTestGroups.h"
#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace SelfTest {
namespace {
using RenameTemplate::render;
using RenameTemplate::sequence;

// Renders, or none when the template is refused.
std::optional<QString> tryRender(const QString& templ, const QString& base, qint64 number,
                                 const QString& start) {
    // sequence(start) is called inside the try as well, so a RenameProblem over the start gives
    // none just like one over the template.
    try {
        return render(templ, base, number, sequence(start));
    } catch (const RenameProblem&) {
        return std::nullopt;
    }
}

// Hidden and system entries count too, so a stray file left by a rename would make two listings
// differ.
QStringList listing(const QString& folder) {
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end());  // plain character order
    return names;
}

QString listForm(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names) quoted << u'"' + n + u'"';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

QStringList newNames(const RenamePlan& plan) {
    QStringList names;
    for (const auto& e : plan.entries) names << e.newName;
    return names;
}

// Swaps from and to in each move but leaves the moves in their order.
std::vector<FileMove> reversed(const std::vector<FileMove>& moves) {
    std::vector<FileMove> back;
    for (const FileMove& m : moves) back.push_back({m.to, m.from});
    return back;
}

void templateChecks() {
    // The last 4 characters of KT1_0189 are 0189; put behind the literal ivy-marsh-1 they give
    // ivy-marsh-10189.
    check(tryRender("ivy-marsh-1{filenamebase:-4}", "KT1_0189", 0, "0001") == "ivy-marsh-10189",
          "rename: ivy-marsh-1{filenamebase:-4} makes KT1_0189 ivy-marsh-10189");
    check(tryRender("{filenamebase:3}-{filenamebase}", "KT1_0189", 0, "0001") == "KT1-KT1_0189",
          "rename: {filenamebase:3} is the first 3 characters");
    // The number is an offset from the start: 0001 with number 2 gives 0003, and number 0 gives
    // the start itself.
    check(tryRender("abc{seq}", "x", 2, "0001") == "abc0003" &&
              tryRender("{seqn}", "x", 0, "2276") == "2276",
          "rename: {seq} counts up from the start, keeping its width");
    check(tryRender("{seq}", "x", 1, "abc001") == "abc002" &&
              tryRender("{seq}", "x", 9, "01") == "10",
          "rename: letters in front of the start stay, and it grows past its width");
    bool allRefused = true;
    for (const char* refused : {"{date}", "a{filenamebase", "{filenamebase:0}"})
        if (tryRender(refused, "x", 0, "0001")) {
            allRefused = false;
            break;
        }
    check(allRefused, "rename: unknown variables and unclosed braces are refused, not written into names");
}
}  // namespace

void renameChecks(const QString& folder) {
    templateChecks();

    QDir().mkpath(folder);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // Each file holds a text and its own name, so a check can tell which file is where.
    auto make = [&](const QString& name, const QString& text) {
        const QString path = folder + u'/' + name;
        writeFile(path, (text + name).toUtf8());
        const auto kind = Formats::kind(FileNames::extension(name)).value_or(MediaKind::jpeg);
        return makePhoto(path, kind, 10, now);
    };
    // a and b are a RAW and JPEG pair with one base name; d differs from a only in the part before
    // the last four characters.
    const PhotoRef a = make("KT1_0001.CR3", "photo"), b = make("KT1_0001.JPG", "photo"),
                   c = make("KT1_0002.CR3", "photo"), d = make("KT2_0001.CR3", "photo");
    writeFile(folder + "/KT1_0001.xmp", "tags");
    make("keep.CR3", "photo");

    const QString marsh = "ivy-marsh-1{filenamebase:-4}";
    const RenamePlan clash = RenamePlan::make({a, b, c, d}, marsh, "0001");
    check(newNames(clash) == QStringList{"ivy-marsh-10001.CR3", "ivy-marsh-10001.JPG",
                                         "ivy-marsh-10002.CR3", "ivy-marsh-10001.CR3"} &&
              !clash.canRename(),
          "rename: two cameras' KT1_0001 and KT2_0001 can't both become ivy-marsh-10001, so it's stopped");

    const RenamePlan p = RenamePlan::make({a, b, c}, marsh, "0001");
    // Four moves are three photos plus one tag file: KT1_0001.xmp serves both a and b but may move
    // only once.
    check(p.canRename() && p.moves.size() == 4 &&
              std::any_of(p.moves.begin(), p.moves.end(),
                          [](const FileMove& m) { return m.to.endsWith("/ivy-marsh-10001.xmp"); }),
          "rename: a RAW and its JPEG share the new name, and their tag file goes too");

    // a and b share 0001, so c gets 0002 and d 0003.
    check(newNames(RenamePlan::make({a, b, c, d}, "wedding-{seq}", "0001")) ==
              QStringList{"wedding-0001.CR3", "wedding-0001.JPG", "wedding-0002.CR3", "wedding-0003.CR3"},
          "rename: a sequence gives each pair one number");

    // c would become keep.CR3, which is on disk but not among the photos being renamed.
    const RenamePlan taken = RenamePlan::make({c}, "keep", "0001");
    check(!taken.canRename() && !taken.entries.empty() &&
              taken.entries[0].problem.value_or("").contains("already in the folder"),
          "rename: never takes a name already in the folder");

    check(!RenamePlan::make({a, c}, "{seq}", "abc").canRename(),
          "rename: a sequence start without digits is refused");

    // On disk: rename, undo, swap.
    try {
        Renamer::perform(p.moves);
        const QStringList after = listing(folder);
        // Sorted by character code like listing(), so capitals come first: KT2_0001.CR3 stands
        // before ivy-marsh-10001.CR3.
        QStringList expected{"ivy-marsh-10001.CR3", "ivy-marsh-10001.JPG", "ivy-marsh-10002.CR3",
                             "ivy-marsh-10001.xmp", "KT2_0001.CR3",        "keep.CR3"};
        std::sort(expected.begin(), expected.end());
        check(after == expected, "rename: the files are renamed on disk (" + listForm(after) + ")");
        Renamer::perform(reversed(p.moves));
        check(exists(a->path) && exists(folder + "/KT1_0001.xmp"), "rename: undo puts the old names back");
    } catch (const RenameProblem& e) {
        check(false, "rename: renames on disk (" + e.debugText() + ")");
    }

    const PhotoRef x = make("x.JPG", "first"), y = make("y.JPG", "second");
    try {
        // Each target is the other's source, so both names are taken when the moves start; the
        // contents tell which file landed where.
        Renamer::perform({{x->path, y->path}, {y->path, x->path}});
        check(readText(y->path) == "firstx.JPG" && readText(x->path) == "secondy.JPG",
              "rename: two photos can swap names");
    } catch (const RenameProblem& e) {
        check(false, "rename: two photos can swap names (" + e.debugText() + ")");
    }

    // a is to become late-1.CR3 and c late-2.CR3. The blocking file is written only after the plan
    // is made, so the clash has to be caught by perform() itself.
    const RenamePlan late = RenamePlan::make({a, c}, "late-{seq}", "1");
    writeFile(folder + "/late-2.CR3", "in the way");
    const QStringList before = listing(folder);
    bool threw = false;
    try {
        Renamer::perform(late.moves);
    } catch (const RenameProblem&) {
        threw = true;
    }
    // The listing was taken with the blocker in place, so equality also means that a kept or got
    // back its old name.
    check(threw && listing(folder) == before && readText(folder + "/late-2.CR3") == "in the way",
          "rename: if one can't be renamed, none are, and nothing is overwritten");
}
}  // namespace SelfTest
