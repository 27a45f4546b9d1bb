#include "library/VolumeTitles.h"
#include "library/ByteCount.h"
#include <QStorageInfo>
#include <algorithm>

namespace VolumeTitles {
namespace {
QString withDetail(const QString& name, const QString& detail) { return name + QStringLiteral(" · ") + detail; }
}  // namespace

std::optional<std::int64_t> capacity(const QString& root) {
    const QStorageInfo storage(root);
    if (!storage.isValid() || !storage.isReady() || storage.bytesTotal() <= 0) return std::nullopt;
    return storage.bytesTotal();
}

std::vector<QString> distinct(const std::vector<Volume>& volumes, const Capacity& size) {
    auto shared = [&](const QString& name) {
        return std::count_if(volumes.begin(), volumes.end(), [&](const Volume& v) { return v.name == name; }) > 1;
    };
    std::vector<std::optional<std::int64_t>> sizes(volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i)
        if (shared(volumes[i].name)) sizes[i] = size(volumes[i].root);
    std::vector<QString> titles;
    for (size_t i = 0; i < volumes.size(); ++i) {
        const Volume& v = volumes[i];
        if (!shared(v.name)) {
            titles.push_back(v.name);
            continue;
        }
        bool sizeTellsApart = sizes[i].has_value();
        for (size_t j = 0; j < volumes.size() && sizeTellsApart; ++j)
            if (j != i && volumes[j].name == v.name && sizes[j] == sizes[i]) sizeTellsApart = false;
        titles.push_back(withDetail(v.name, sizeTellsApart ? ByteCount::file(*sizes[i]) : v.root));
    }
    return titles;
}
}  // namespace VolumeTitles
