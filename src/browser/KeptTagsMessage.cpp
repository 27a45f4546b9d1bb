#include "browser/KeptTagsMessage.h"
#include <algorithm>
#include <optional>

namespace KeptTagsMessage {
namespace {
// About as much as the toast holds for its longest time.
constexpr qsizetype longest = 200;

// What the sidecar files say of one sidecar (its name aside), and what they would say of
// several: " is read-only", " are read-only".
struct Plural {
    const char* one;
    const char* several;
};
constexpr Plural plurals[] = {
    {" is read-only", " are read-only"},
    {" is a link to another file", " are links to other files"},
    {" has other names (hard links) that would no longer share it", " have other names (hard links)"},
    {" is not a regular file", " are not regular files"},
    {" is too large for a sidecar", " are too large for a sidecar"},
    {" belongs to another user or group", " belong to another user or group"},
    {": another program changed it meanwhile", " were changed by another program meanwhile"},
};

// The sidecars refused for one reason, as its part of the message.
struct Group {
    QString said;  // the reason, the sidecar's name taken off
    std::vector<const XmpStore::Refusal*> sidecars;
};

QString saidOfOne(const XmpStore::Refusal& r) {
    return r.reason.startsWith(r.sidecarName) ? r.reason.mid(r.sidecarName.size()) : QStringLiteral(": ") + r.reason;
}

std::optional<QString> saidOfSeveral(const QString& said) {
    if (said.startsWith(QStringLiteral(" could not be "))) return said;  // "… could not be read (…)"
    for (const Plural& p : plurals)
        if (said == QLatin1String(p.one)) return QString::fromUtf8(p.several);
    return std::nullopt;
}
}  // namespace

QString text(int photos, const std::vector<XmpStore::Refusal>& refused) {
    std::vector<Group> groups;
    for (const XmpStore::Refusal& r : refused) {
        const QString said = saidOfOne(r);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.said == said; });
        if (group == groups.end()) group = groups.insert(groups.end(), Group{said, {}});
        group->sidecars.push_back(&r);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.sidecars.size() > b.sidecars.size(); });

    QString message = photos == 1 ? QStringLiteral("1 photo kept its old tag: ")
                               : QString::number(photos) + QStringLiteral(" photos kept their old tag: ");
    bool counted = false;  // "sidecars" said once, with the first count
    for (size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        const size_t count = g.sidecars.size();
        QString part;
        if (count == 1) {
            part = g.sidecars[0]->reason;
        } else if (const auto several = saidOfSeveral(g.said)) {
            part = QString::number(count) + (counted ? QString() : QStringLiteral(" sidecars")) + *several;
            counted = true;
        } else {
            part = g.sidecars[0]->reason + QStringLiteral(" (and %1 more like it)").arg(count - 1);
        }
        if (i > 0 && message.size() + part.size() > longest) {
            size_t rest = 0;
            for (size_t j = i; j < groups.size(); ++j) rest += groups[j].sidecars.size();
            const QString why = i + 1 == groups.size() ? QStringLiteral("another reason") : QStringLiteral("other reasons");
            return message + QStringLiteral(", and %1 more for %2").arg(rest).arg(why);
        }
        message += (i > 0 ? QStringLiteral(", ") : QString()) + part;
    }
    return message;
}
}  // namespace KeptTagsMessage
