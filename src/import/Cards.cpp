/*
 * Picks out the mounted volumes that count as camera cards: not the root file system, but
 * removable, ejectable or not internal, with a DCIM folder at the top. Listing cards and looking
 * up one volume ask Volumes afresh each time. The test of a path keeps its answer per mount point,
 * shared between threads under a lock, until the mounting there differs or the answers are
 * forgotten.
 */
#include "import/Cards.h"
#include "platform/Volumes.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace Cards {
namespace {
// The answer of the card test for one mounting.
struct Known {
    MountInstance mount;
    bool card = false;
};
// Mount point -> its mounting and answer.
std::mutex lock;
QHash<QString, Known> known;

bool hasDCIM(const QString& root) {
    return QFileInfo(QDir::cleanPath(root + QStringLiteral("/DCIM"))).isDir();
}

std::optional<ImportSource> cardFrom(const VolumeInfo& volume, const QString& root) {
    if (volume.rootFileSystem) return std::nullopt;
    const bool qualifies = volume.removable == true || volume.ejectable == true ||
                           volume.internal == false;
    if (!qualifies || !hasDCIM(root)) return std::nullopt;
    ImportSource s;
    s.root = root;
    s.name = volume.name.isEmpty() ? QFileInfo(root).fileName() : volume.name;
    s.isCard = true;
    s.volumeID = volume.uuid;
    return s;
}
}  // namespace

std::optional<ImportSource> source(const QString& volumeRoot) {
    const auto volume = Volumes::holding(volumeRoot);
    if (!volume) return std::nullopt;
    return cardFrom(*volume, volumeRoot);
}

std::vector<ImportSource> mounted() {
    std::vector<ImportSource> cards;
    for (const VolumeInfo& v : Volumes::all())
        if (!v.hidden)
            if (auto card = cardFrom(v, v.root)) cards.push_back(std::move(*card));
    return cards;
}

std::optional<ImportSource> firstMounted() {
    std::vector<ImportSource> cards = mounted();
    if (cards.empty()) return std::nullopt;
    return std::move(cards.front());
}

bool isOnCard(const QString& path) {
    // Only the mount table is read on every call; the volume itself once per mounting.
    const auto mount = Volumes::mountOf(path);
    if (!mount) return false;
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = known.constFind(mount->root);
        // The mount point alone is not enough: another volume mounted at the same place must be
        // tested anew.
        if (it != known.constEnd() && it->mount == *mount) return it->card;
    }
    // Asked without the lock, so other callers need not wait for it; two threads may both ask, and
    // the later insert replaces the earlier.
    const auto volume = Volumes::holding(mount->root);
    // Where the volume's properties are not known, a DCIM folder is enough here, unless it is the
    // root file system.
    const bool card = volume && (cardFrom(*volume, volume->root).has_value() ||
                                 (!volume->rootFileSystem && !volume->propertiesKnown() && hasDCIM(volume->root)));
    std::lock_guard<std::mutex> guard(lock);
    known.insert(mount->root, {*mount, card});
    return card;
}

void forgetAll() {
    std::lock_guard<std::mutex> guard(lock);
    known.clear();
}
}  // namespace Cards
