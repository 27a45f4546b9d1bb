/*
 * Gives each volume a title, adding a detail where its name is shared. distinct() first works out
 * the sizes as shown, then compares them within each group of equal names, and turns to the mount
 * point where the size does not settle it. The sizes must all be known before the first title is
 * made, since a title depends on volumes later in the list.
 */
#include "library/VolumeTitles.h"
#include "library/ByteCount.h"
#include <QStorageInfo>
#include <QStringList>
#include <algorithm>

namespace VolumeTitles {
namespace {
// The fewest last folders of `root` that none of `others` ends with ("/EOS_DIGITAL1",
// "/b/card"); the whole mount point when no shorter end will do.
QString tellingEndOf(const QString& root, const std::vector<QString>& others) {
    const QStringList folders = root.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype count = 1; count < folders.size(); ++count) {
        // For "/media/ann/card" beside "/media/bob/card", "/card" is shared and "/ann/card" is
        // returned. The leading slash makes whole folder names match, so "/media/mycard" does not
        // end with "/card".
        const QString end = u'/' + folders.mid(folders.size() - count).join(u'/');
        if (std::none_of(others.begin(), others.end(), [&](const QString& o) { return o.endsWith(end); }))
            return end;
    }
    // Also the result for "/", which has no folders to try.
    return root;
}
}  // namespace

QString Title::text() const { return detail.isEmpty() ? name : name + separator + detail; }

std::optional<std::int64_t> capacity(const QString& root) {
    const QStorageInfo storage(root);
    // A total of zero or less counts as unreadable, so it does not become a title's detail.
    if (!storage.isValid() || !storage.isReady() || storage.bytesTotal() <= 0) return std::nullopt;
    return storage.bytesTotal();
}

std::vector<Title> distinct(const std::vector<Volume>& volumes, const Capacity& size) {
    auto othersOfName = [&](size_t i) {
        std::vector<size_t> others;
        for (size_t j = 0; j < volumes.size(); ++j)
            if (j != i && volumes[j].name == volumes[i].name) others.push_back(j);
        return others;
    };
    // Sizes as the titles would show them.
    std::vector<std::optional<QString>> shownSize(volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i)
        if (!othersOfName(i).empty())
            if (const auto bytes = size(volumes[i].root)) shownSize[i] = ByteCount::file(*bytes);

    std::vector<Title> titles;
    for (size_t i = 0; i < volumes.size(); ++i) {
        Title title{volumes[i].name, {}, {}};
        const std::vector<size_t> others = othersOfName(i);
        if (!others.empty()) {
            // Judged for each volume on its own: with shown sizes 64, 64 and 32 GB, the first two
            // get mount points and the third its size. A known size also differs from an
            // unreadable one, but an unreadable size cannot tell its own volume apart.
            const bool sizeTellsApart = shownSize[i] && std::none_of(others.begin(), others.end(), [&](size_t j) {
                return shownSize[j] == shownSize[i];
            });
            if (sizeTellsApart) {
                title.detail = title.tellingEnd = *shownSize[i];
            } else {
                std::vector<QString> otherRoots;
                for (size_t j : others) otherRoots.push_back(volumes[j].root);
                // The detail keeps the full mount point, while tellingEnd marks the part of it
                // that differs.
                title.detail = volumes[i].root;
                title.tellingEnd = tellingEndOf(volumes[i].root, otherRoots);
            }
        }
        titles.push_back(title);
    }
    return titles;
}
}  // namespace VolumeTitles
