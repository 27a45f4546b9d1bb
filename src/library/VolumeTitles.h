#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The titles that tell volumes apart wherever a volume is shown or chosen (the sidebar and
// the choosers' places, the import window's source menu and source card), where several
// cards may carry one name ("EOS_DIGITAL" four times). A volume whose name no other in the
// list shares is titled by its name alone; one that shares it adds its size as shown when
// no other of that name shows the same size, else where it is mounted:
// "EOS_DIGITAL · 63.86 GB", "EOS_DIGITAL · /media/ann/EOS_DIGITAL1". Two cards of one
// nominal size differ by a few kilobytes, and the shown size rounds that away: the size is
// judged as shown, never by its bytes.
//
// Any thread. A size that cannot be read is left out and the mount point used instead.
namespace VolumeTitles {
struct Volume {
    QString name;
    QString root;  // where it is mounted
};
using Capacity = std::function<std::optional<std::int64_t>(const QString& root)>;

struct Title {
    QString name;
    QString detail;  // the size or mount point; empty when the name alone tells it apart
    // The end of `detail` that tells it from the others of its name: the whole size, or
    // the last folders of the mount point that no other's mount point ends with.
    QString tellingEnd;
    // "EOS_DIGITAL · 63.86 GB", or the name alone.
    QString text() const;
};
// Between a title's name and its detail.
inline const QString separator = QStringLiteral(" · ");

// The volume's total size from the file system: none when it cannot be read.
std::optional<std::int64_t> capacity(const QString& root);
// One title per volume, in order. `size` is asked only for volumes whose name is shared.
std::vector<Title> distinct(const std::vector<Volume>& volumes, const Capacity& size = capacity);
}  // namespace VolumeTitles
