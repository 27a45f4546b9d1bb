/*
 * Works out which files travel with each selected photo, and answers two questions about files on
 * disk. plan draws candidates from FolderGroups and gives each file to the first group that claims
 * it. sameVolume and sha256 go straight to POSIX calls and report a failure as false or nullopt.
 */
#include "fileops/FileOps.h"
#include "fileops/FolderGroups.h"
#include "fileops/Hex.h"
#include "library/PhotoItem.h"
#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

std::vector<PhotoFileGroup> plan(const QStringList& paths) {
    const FolderGroups folders(paths);
    QSet<QString> taken;
    std::vector<PhotoFileGroup> groups;
    for (const QString& path : paths) {
        const QString self = QDir::cleanPath(path);
        QStringList files{path};
        for (const QString& candidate :
             folders.withBase(FolderGroups::folderOf(path), FileNames::baseName(FileNames::lastComponent(path))))
            if (candidate != self && (FolderGroups::isTagFile(candidate) || FolderGroups::isMedia(candidate)))
                files << candidate;
        PhotoFileGroup group{path, {}};
        // `taken` is shared by all groups and keyed by cleaned path, so two spellings of one file
        // count once. With a.jpg and a.png of one folder both selected, the first group takes both
        // and the second, left empty, is dropped.
        for (const QString& f : files) {
            const QString key = QDir::cleanPath(f);
            if (taken.contains(key)) continue;
            taken.insert(key);
            group.files << f;
        }
        if (!group.files.isEmpty()) groups.push_back(std::move(group));
    }
    return groups;
}

bool sameVolume(const QString& a, const QString& b) {
    struct stat sa, sb;
    // stat follows links, so a linked folder counts as being on the volume of its target.
    if (::stat(a.toUtf8().constData(), &sa) != 0 || ::stat(b.toUtf8().constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev;
}

std::optional<QString> sha256(const QString& path) {
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr std::size_t chunkSize = 8 << 20;  // large RAW and video files never sit whole in memory
    const std::unique_ptr<char[]> buffer(new char[chunkSize]);
    Sha256 hash;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), chunkSize);
        // A signal interrupted the read before any data arrived; the file position has not moved,
        // so reading again loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        hash.update(buffer.get(), std::size_t(n));
    }
    ::close(fd);
    const std::optional<Sha256::Digest> digest = hash.finish();
    if (!digest) return std::nullopt;
    return hex(*digest);
}

}  // namespace FileOps
