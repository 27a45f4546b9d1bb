/*
 * Makes name tags that tell which process a file belongs to, and removes files a caller's test
 * picks out. A unique tag reads machine-pid-random, such as "1a2b3c4d-4711-0123456789ab"; the part
 * before the last dash is the owner tag. uniqueTagEnded() checks the random part and leaves the
 * rest to ownerEnded(), which answers true only when the process is surely gone, so doubtful tags
 * count as still in use.
 */
#include "platform/Leftovers.h"
#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>
#include <QUuid>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>

namespace {
// The machine and its process namespace: a process id means something only within both.
// A folder on a network drive or shared with a container sees names written under others.
const QByteArray& machineTag() {
    static const QByteArray tag = [] {
        char ns[64] = {};
        const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
        const QByteArray space = n > 0 ? QByteArray(ns, int(n)) : QByteArray();
        return QCryptographicHash::hash(QSysInfo::machineUniqueId() + '/' + space, QCryptographicHash::Sha256)
            .toHex()
            .left(8);
    }();
    return tag;
}

QByteArray ownerOf(qint64 pid) { return machineTag() + '-' + QByteArray::number(pid); }

constexpr qsizetype randomDigits = 12;
}  // namespace

namespace Leftovers {
void remove(const QString& folder, const std::function<bool(const QByteArray& name)>& ours) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (!ours(name)) continue;
        struct stat st {};
        // Only regular files of this user go; a symbolic link is looked at itself, not followed,
        // and so stays.
        if (::fstatat(dfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlinkat(dfd, name.constData(), 0);
    }
    ::closedir(dir);
}

QByteArray ownerTag() { return ownerOf(::getpid()); }

bool ownerEnded(const QByteArray& owner) {
    const qsizetype dash = owner.indexOf('-');
    if (dash < 0 || owner.left(dash) != machineTag()) return false;
    const QByteArray digits = owner.mid(dash + 1);
    bool number = false;
    const qint64 pid = digits.toLongLong(&number);
    // Converting back refuses spellings number() would not produce, such as "007" or "+7", and the
    // upper bound keeps the cast to pid_t exact.
    if (!number || pid <= 0 || pid > qint64(INT32_MAX) || digits != QByteArray::number(pid)) return false;
    if (pid == qint64(::getpid())) return false;
    // Signal 0 only probes. Another error, such as EPERM for another user's process, means that
    // the process exists.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

QByteArray uniqueTag() { return uniqueTagOf(::getpid()); }

QByteArray uniqueTagOf(qint64 pid) {
    // The first 12 digits of the UUID come before its fixed version digit, so all of them are
    // random.
    return ownerOf(pid) + '-' + QUuid::createUuid().toByteArray(QUuid::Id128).left(randomDigits);
}

bool uniqueTagEnded(const QByteArray& tag) {
    const qsizetype dash = tag.lastIndexOf('-');
    if (dash < 0 || tag.size() - dash - 1 != randomDigits) return false;
    for (const char c : tag.mid(dash + 1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return ownerEnded(tag.left(dash));
}
}  // namespace Leftovers
