/*
 * Puts into words why a plan leaves files out. groups() sorts the file indices by cause; the
 * functions that name files or the source need the same plan again, because a group holds only
 * indices into its file list. sentence() joins reason() and remedy() into the full text.
 */
#include "import/LeftOutWords.h"
#include "import/SourceWords.h"
#include <QHash>
#include <QStringList>
#include <algorithm>

namespace LeftOutWords {
namespace {
bool one(const Group& g) { return g.files.size() == 1; }

// The names of the group that differ only in letter case from another of its names (not
// the files that merely go with them), sorted, a few at most.
QString clashingNames(const ImportPlan& plan, const Group& g) {
    // Counts lower-cased relative paths, so equal names in different folders do not clash.
    // IMG_1.JPG and IMG_1.jpg share a key with count 2 and are both named; IMG_1.xmp beside them
    // has count 1 and is not.
    QHash<QString, int> count;
    for (int i : g.files) ++count[plan.files[std::size_t(i)].relative.toLower()];
    QStringList names;
    for (int i : g.files) {
        const SourceFile& f = plan.files[std::size_t(i)];
        if (count.value(f.relative.toLower()) > 1) names << f.shownName();
    }
    names.sort();
    constexpr qsizetype shown = 4;
    // Six clashing names give the first four and then "…".
    if (names.size() > shown) names = names.mid(0, shown) << QStringLiteral("…");
    return names.join(QStringLiteral(", "));
}
}  // namespace

std::vector<Group> groups(const ImportPlan& plan, const std::vector<int>& except) {
    // The groups must stand in the order of the Cause values, since the cause is used as the index
    // below. Empty ones are erased only after the filling, or the indices would shift.
    std::vector<Group> out{{LeftOut::letterCase, {}}, {LeftOut::noFreeName, {}}, {LeftOut::nameNotText, {}}};
    for (const auto& [i, why] : plan.leftOut())
        if (!std::binary_search(except.begin(), except.end(), i)) out[std::size_t(why.cause)].files.push_back(i);
    std::erase_if(out, [](const Group& g) { return g.files.empty(); });
    return out;
}

QString reason(const ImportPlan& plan, const Group& g) {
    switch (g.cause) {
    case LeftOut::letterCase: {
        const QString names = clashingNames(plan, g);
        // Without clashing names in the group the parentheses are left out too.
        return QStringLiteral("names %1 differ only in letter case").arg(SourceWords::onThe(plan.source)) +
               (names.isEmpty() ? QString() : QStringLiteral(" (") + names + u')');
    }
    case LeftOut::noFreeName:
        return one(g) ? QStringLiteral("every numbered name for it is taken in the folder")
                      : QStringLiteral("every numbered name for them is taken in the folder");
    case LeftOut::nameNotText:
        return one(g) ? QStringLiteral("its name isn’t valid UTF-8 text") : QStringLiteral("their names aren’t valid UTF-8 text");
    }
    return {};
}

QString remedy(const ImportPlan& plan, const Group& g) {
    const QString where = SourceWords::onThe(plan.source);
    switch (g.cause) {
    case LeftOut::letterCase: return QStringLiteral("rename one %1").arg(where);
    case LeftOut::noFreeName: return QStringLiteral("choose another folder name");
    case LeftOut::nameNotText: return (one(g) ? QStringLiteral("rename it %1") : QStringLiteral("rename them %1")).arg(where);
    }
    return {};
}

QString briefReason(const Group& g) {
    switch (g.cause) {
    case LeftOut::letterCase: return QStringLiteral("names differ only in letter case");
    case LeftOut::noFreeName: return QStringLiteral("no free name in the folder");
    case LeftOut::nameNotText: return one(g) ? QStringLiteral("name isn’t valid UTF-8 text") : QStringLiteral("names aren’t valid UTF-8 text");
    }
    return {};
}

QString sentence(const ImportPlan& plan, const Group& g) {
    QString what = remedy(plan, g);
    // Needs a remedy that isn't empty; each of the three causes gives one.
    what[0] = what[0].toUpper();
    const QString which = one(g) ? plan.files[std::size_t(g.files.front())].shownRelative()
                                 : QString::number(g.files.size()) + QStringLiteral(" files");
    return which + QStringLiteral(" can’t be copied: ") + reason(plan, g) + QStringLiteral(". ") + what +
           QStringLiteral(", then import again.");
}
}  // namespace LeftOutWords
