#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The titles that tell volumes apart in a list (the sidebar, the import window's source
// menu), where several cards may carry one name ("EOS_DIGITAL" four times). A volume whose
// name no other in the list shares is titled by its name alone; one that shares it adds its
// size when no other of that name has the same size, else where it is mounted:
// "EOS_DIGITAL · 63.86 GB", "EOS_DIGITAL · /media/ann/EOS_DIGITAL1".
//
// Any thread. A size that cannot be read is left out and the mount point used instead.
namespace VolumeTitles {
struct Volume {
    QString name;
    QString root;  // where it is mounted
};
using Capacity = std::function<std::optional<std::int64_t>(const QString& root)>;

// The volume's total size from the file system: none when it cannot be read.
std::optional<std::int64_t> capacity(const QString& root);
// One title per volume, in order. `size` is asked only for volumes whose name is shared.
std::vector<QString> distinct(const std::vector<Volume>& volumes, const Capacity& size = capacity);
}  // namespace VolumeTitles
