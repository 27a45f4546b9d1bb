/*
 * Answers questions about a plan from the names and present tables of its targets, and finds the
 * drive a path lies on. A file is new when at least one target names it, and unnamed when at least
 * one target neither names it nor has it; fresh and done files are worked out from those two
 * lists. Nothing is cached, so each call walks the files again.
 */
#include "import/ImportModel.h"
#include "library/ShownName.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include <QFileInfo>
#include <algorithm>
#include <cmath>

QString SourceFile::name() const { return QFileInfo(path).fileName(); }

QString SourceFile::shownRelative() const {
    return ShownName::of(nameUnreadable() ? unreadableRelative : relative.toUtf8());
}

QString SourceFile::shownName() const {
    const QByteArray bytes = nameUnreadable() ? unreadableRelative : relative.toUtf8();
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    return ShownName::of(bytes.mid(bytes.lastIndexOf('/') + 1));
}

QString SourceFile::key() const {
    // A time of 100.5 becomes 101, and -100.5 becomes -101.
    const long long seconds = std::llround(modified);  // halves away from zero
    return name().toLower() + u'|' + QString::number(size) + u'|' + QString::number(seconds);
}

std::vector<int> ImportPlan::newIndices() const {
    std::vector<int> out;
    for (int i = 0; i < int(files.size()); ++i)
        for (const ImportTarget& t : targets)
            if (t.names.contains(i)) {
                out.push_back(i);
                // One target is enough; going on would list a file twice when both main and backup
                // need it.
                break;
            }
    return out;
}

std::vector<int> ImportPlan::freshIndices() const {
    std::vector<int> out = newIndices();
    const std::vector<int> unnamed = unnamedIndices();
    // binary_search needs unnamed in ascending order, which unnamedIndices gives by counting
    // upwards. New files 0, 1, 2 with 1 unnamed leave 0 and 2.
    std::erase_if(out, [&](int i) { return std::binary_search(unnamed.begin(), unnamed.end(), i); });
    return out;
}

std::vector<int> ImportPlan::doneIndices() const {
    std::vector<int> out;
    const std::vector<int> unnamed = unnamedIndices();
    for (int i = 0; i < int(files.size()); ++i) {
        bool named = false;
        for (const ImportTarget& t : targets) named = named || t.names.contains(i);
        // What passes both tests is present in every target. A plan without targets has no unnamed
        // files either, so all its files land here.
        if (!named && std::find(unnamed.begin(), unnamed.end(), i) == unnamed.end())
            out.push_back(i);
    }
    return out;
}

std::vector<int> ImportPlan::unnamedIndices() const {
    std::vector<int> out;
    for (int i = 0; i < int(files.size()); ++i) {
        bool missing = false;
        for (const ImportTarget& t : targets)
            missing = missing || (!t.names.contains(i) && !t.present.contains(i));
        if (missing) out.push_back(i);
    }
    return out;
}

std::vector<std::pair<int, LeftOut>> ImportPlan::leftOut() const {
    std::vector<std::pair<int, LeftOut>> out;
    for (int i : unnamedIndices()) {
        // This reason stands when no target recorded one of its own.
        LeftOut why{LeftOut::noFreeName, QStringLiteral("not copied (no free name for it in the import folder)")};
        if (files[std::size_t(i)].nameUnreadable())
            why = {LeftOut::nameNotText, QStringLiteral("not copied (its name isn't valid UTF-8 text)")};
        else
            for (const ImportTarget& t : targets)
                if (const auto it = t.unnamed.constFind(i); it != t.unnamed.constEnd()) {
                    // Targets are asked in order, so the main destination's reason wins over the
                    // backup's.
                    why = *it;
                    break;
                }
        out.push_back({i, why});
    }
    return out;
}

int ImportPlan::backupCatchUp() const {
    if (targets.size() < 2) return 0;
    int n = 0;
    for (int i = 0; i < int(files.size()); ++i)
        if (targets[1].names.contains(i) && !targets[0].names.contains(i)) ++n;
    return n;
}

int ImportPlan::renamedCount() const {
    int most = 0;
    // The largest count, not the sum, as one file may be renamed in both targets: 2 and 3 give 3.
    for (const ImportTarget& t : targets) most = std::max(most, t.renamed);
    return most;
}

QString driveOf(const QString& path) {
    const QString anchor = existingAncestor(path);
    const auto volume = Volumes::holding(anchor);
    return volume ? volume->root : anchor;
}

bool onOneDrive(const QString& a, const QString& b) { return driveOf(a) == driveOf(b); }

QString volumeName(const QString& path) {
    const QString anchor = existingAncestor(path);
    if (const auto volume = Volumes::holding(anchor); volume && !volume->name.isEmpty())
        return volume->name;
    // Reached when the volume is unknown or has no name; for an anchor of "/" the result is empty.
    return QFileInfo(anchor).fileName();
}
