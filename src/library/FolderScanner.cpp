#include "library/FolderScanner.h"
#include "platform/SafeFiles.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace FolderScanner {
namespace {
// A name is listed only when it survives a round trip through UTF-8 unchanged: a
// mangled name would point at another file or at nothing.
bool decodeName(const char* raw, QString& out) {
    const QByteArray bytes(raw);
    out = QString::fromUtf8(bytes);
    return out.toUtf8() == bytes;
}

QString extensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name) return QString();
    return QString::fromLatin1(dot + 1);
}
}  // namespace

std::optional<std::vector<PhotoRef>> list(const QString& folder, int* error) {
    const QByteArray folderBytes = folder.toUtf8();
    // A folder on a camera card is listed without updating its access time.
    const int dirfd = SafeFiles::openUntouched(AT_FDCWD, folderBytes.constData(), O_RDONLY | O_DIRECTORY);
    if (dirfd < 0) {
        if (error) *error = errno;
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(dirfd);
    if (!dir) {
        if (error) *error = errno;
        ::close(dirfd);
        return std::nullopt;
    }
    QString prefix = folder;
    if (!prefix.endsWith(u'/')) prefix += u'/';

    std::vector<PhotoRef> items;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.') continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        const auto kind = Formats::kind(extensionOf(name));
        if (!kind) continue;
        struct stat st;
        if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished
        if (!S_ISREG(st.st_mode)) continue;
        QString decoded;
        if (!decodeName(name, decoded)) continue;
        const double modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
        items.push_back(makePhoto(prefix + decoded, *kind, st.st_size, modified));
    }
    ::closedir(dir);
    return items;
}
}  // namespace FolderScanner
