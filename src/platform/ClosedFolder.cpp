#include "platform/ClosedFolder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel follows in one lookup.
constexpr int mostLinks = 40;

bool userOrRoot(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

// Whether others may rename or remove what is in it: they may write in it, and it isn't sticky.
bool openToOthers(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
}

std::string ownedBy(const char* what, const struct stat& st) {
    return std::string("another user's ") + what + " (uid " + std::to_string(st.st_uid) + ")";
}

// Puts the components of `path` in front of those still to walk, in order.
void prepend(std::deque<std::string>& left, const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    left.insert(left.begin(), parts.begin(), parts.end());
}

std::string joined(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) path += "/" + part;
    return path.empty() ? "/" : path;
}

// What the link held open (O_PATH) points to; empty with errno set where that can't be read whole.
std::string linkTarget(int link) {
    char target[PATH_MAX];
    const ssize_t length = readlinkat(link, "", target, sizeof target);
    if (length < 0) return {};
    if (length == 0 || length == ssize_t(sizeof target)) {
        errno = length == 0 ? ENOENT : ENAMETOOLONG;
        return {};
    }
    return std::string(target, std::size_t(length));
}

// Holds `next` in place of `fd`.
void replace(int& fd, int next) {
    close(fd);
    fd = next;
}

}  // namespace

ClosedFolder::ClosedFolder(const std::string& path) : given_(path) { walk(path); }

void ClosedFolder::walk(const std::string& path) {
    if (path.empty() || path[0] != '/') return fail(path, "not an absolute path");
    int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::string> reached;  // the folders entered so far, links followed
    std::deque<std::string> left;
    prepend(left, path);
    int links = 0;
    // Each turn checks the folder held, then enters the next one or follows a link.
    while (fd >= 0) {
        const std::string where = joined(reached);
        struct stat st {};
        if (fstat(fd, &st) != 0) break;
        if (!userOrRoot(st)) return drop(fd, where, ownedBy("folder", st));
        if (openToOthers(st)) return drop(fd, where, "open to other users");
        if (left.empty()) {
            fd_ = fd;
            resolved_ = where;
            return;
        }
        const std::string name = left.front();
        left.pop_front();
        if (name == ".") continue;
        if (name == "..") {  // the folder this one was entered from, as the kernel takes it
            if (!reached.empty()) reached.pop_back();
            replace(fd, openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        const int next = openat(fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat entry {};
        if (next < 0 || fstat(next, &entry) != 0) {
            const int error = errno;
            if (next >= 0) close(next);
            return drop(fd, path, std::strerror(error));
        }
        if (S_ISDIR(entry.st_mode)) {
            reached.push_back(name);
            replace(fd, next);
            continue;
        }
        const std::string target = S_ISLNK(entry.st_mode) ? linkTarget(next) : std::string();
        const int error = target.empty() ? errno : 0;
        close(next);
        if (!S_ISLNK(entry.st_mode)) return drop(fd, path, std::strerror(ENOTDIR));
        if (!userOrRoot(entry))
            return drop(fd, (where == "/" ? "/" : where + "/") + name, ownedBy("symbolic link", entry));
        if (target.empty()) return drop(fd, path, std::strerror(error));
        if (++links > mostLinks) return drop(fd, path, std::strerror(ELOOP));
        if (target[0] == '/') {
            reached.clear();
            replace(fd, open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        prepend(left, target);
    }
    drop(fd, path, std::strerror(errno));
}

ClosedFolder::~ClosedFolder() {
    if (fd_ >= 0) close(fd_);
}

void ClosedFolder::drop(int fd, const std::string& where, const std::string& what) {
    if (fd >= 0) close(fd);
    fail(where, what);
}

void ClosedFolder::fail(const std::string& where, const std::string& what) {
    std::string asked = given_;
    while (asked.size() > 1 && asked.back() == '/') asked.pop_back();
    problem_ = given_ + ": " + (where == asked || where == given_ ? what : where + " is " + what);
}
