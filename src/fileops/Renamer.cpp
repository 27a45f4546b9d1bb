/*
 * Renames files in two passes, all to temporary names and then all to their targets, so no target
 * is blocked by a file of the same list still waiting to move. Each step records where its file is
 * now, and on a failure the rollback relies on that record to return the files before the error is
 * thrown.
 */
#include "fileops/Renamer.h"
#include "library/PhotoItem.h"
#include "platform/SafeFiles.h"
#include <QSet>
#include <QUuid>
#include <cerrno>

namespace Renamer {

void move(const QString& from, const QString& to, FileSystem& fs) {
    const int err = fs.rename(from, to);
    if (err == 0) return;
    if (err == EEXIST)
        throw RenameProblem{FileNames::lastComponent(to) + QStringLiteral(" is already there"), {}};
    throw RenameProblem{QStringLiteral("Couldn’t rename %1 (%2)")
                            .arg(FileNames::lastComponent(from), SafeFiles::errorText(err)),
                        {}};
}

void perform(const std::vector<FileMove>& moves, FileSystem& fs) {
    if (moves.empty()) return;
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    enum class At { source, temporary, target };
    struct Step {
        QString source, temporary, target;
        At at = At::source;
    };
    std::vector<Step> steps;
    for (size_t i = 0; i < moves.size(); ++i) {
        const QString& from = moves[i].from;
        const QString folder = from.left(from.lastIndexOf(u'/') + 1);
        // The index keeps temporary names apart within one run, and the token keeps them apart
        // between runs.
        steps.push_back({from, folder + QStringLiteral(".quillmoor-rename-%1-%2").arg(token).arg(i),
                         moves[i].to});
    }

    auto finish = [&](RenameProblem problem) {
        // Put back what moved, last first; a failed return leaves the file where it is and
        // the others are still tried.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            if (it->at == At::target && fs.rename(it->target, it->temporary) == 0)
                it->at = At::temporary;
        // Starts only once the targets have been vacated. After half of a swap of a and b, the
        // first file holds the name b, so the second could not go straight home.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            if (it->at == At::temporary && fs.rename(it->temporary, it->source) == 0)
                it->at = At::source;
        for (const Step& s : steps)
            if (s.at != At::source)
                problem.stranded.emplace_back(s.source,
                                              s.at == At::temporary ? s.temporary : s.target);
        throw problem;
    };

    for (Step& s : steps) {
        try {
            move(s.source, s.temporary, fs);
        } catch (const RenameProblem& p) {
            // finish always throws, so the loop never goes on past a failed move.
            finish(p);
        }
        // Set only after the move succeeded, so the rollback skips a file that never left.
        s.at = At::temporary;
    }
    for (Step& s : steps) {
        try {
            move(s.temporary, s.target, fs);
        } catch (const RenameProblem& p) {
            finish(p);
        }
        s.at = At::target;
    }
    QSet<QString> folders;
    for (const Step& s : steps) folders.insert(s.target.left(s.target.lastIndexOf(u'/') + 1));
    for (const QString& f : folders) fs.syncFolder(f);  // durability only; the renames are done
}

}  // namespace Renamer
