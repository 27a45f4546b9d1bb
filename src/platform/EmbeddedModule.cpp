#include "platform/EmbeddedModule.h"
#include "platform/ModuleProblems.h"

#include <QString>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Asks for an executable memory file where memfd_noexec would otherwise seal it against
// mapping code (kernels from 6.3 on); older kernels refuse the flag they do not know.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace {

std::string failed(const char* step, const char* why) { return std::string(step) + ": " + why; }

// Writes begin..<end to fd; the failure in words, or empty.
std::string writeAll(int fd, const unsigned char* begin, const unsigned char* end) {
    while (begin < end) {
        const ssize_t written = write(fd, begin, static_cast<size_t>(end - begin));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return failed("write", written < 0 ? std::strerror(errno) : "nothing written");
        begin += written;
    }
    return {};
}

// Why a folder made in `parent` would not be private, or empty where it would be: the parent
// is this user's and closed to others, or sticky (as /tmp is), where only an entry's owner may
// rename or remove it, so no other user can put a folder of theirs in place of ours.
std::string unsafeParent(const char* parent) {
    struct stat st {};
    if (stat(parent, &st) != 0) return failed(parent, std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return failed(parent, std::strerror(ENOTDIR));
    const bool ours = st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!ours && (st.st_mode & S_ISVTX) == 0) return failed(parent, "open to other users");
    return {};
}

// The folders a private module file may go in: the user's runtime folder, then the temporary one.
std::vector<std::string> privateParents() {
    std::vector<std::string> parents;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') parents.emplace_back(runtime);
    const char* temporary = std::getenv("TMPDIR");
    parents.emplace_back(temporary && *temporary == '/' ? temporary : "/tmp");
    return parents;
}

}  // namespace

void EmbeddedModule::report(const std::string& why) const {
    std::fprintf(stderr, "quillmoor: the %s could not be loaded (%s): %s\n", what_, why.c_str(), without_);
    // For a window, in one line: what cannot be read, and the cause in short (the line above
    // has the details).
    QString text = QString::fromUtf8(without_);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    ModuleProblems::instance().add(text + QStringLiteral(": the system would not load the ") + QString::fromUtf8(what_) +
                                   QStringLiteral("."));
}

// The module's bytes in an anonymous executable file, sealed against change where the kernel
// allows it, loaded through /proc; null with the failure in `why`.
void* EmbeddedModule::fromMemoryFile(std::string& why) const {
    if (refuseMemoryFile_) {
        why = failed("memfd_create", std::strerror(EACCES));
        return nullptr;
    }
    int fd = memfd_create(memoryFileName_, MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = memfd_create(memoryFileName_, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        why = failed("memfd_create", std::strerror(errno));
        return nullptr;
    }
    why = writeAll(fd, begin_, end_);
    if (!why.empty()) {
        close(fd);
        return nullptr;
    }
    // Older kernels know no seals; the file is private to this process either way.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    // Kept for the life of the process. So is the descriptor: the dynamic loader knows a
    // module by its path, and would take another module loaded later through the same
    // descriptor number for this one.
    void* const handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        why = failed("dlopen", dlerror());
        close(fd);
    }
    return handle;
}

// The module's bytes in a file of a fresh folder only this user may enter, made in `parent`,
// created exclusively and never through a link, loaded, then removed with its folder.
void* EmbeddedModule::fromPrivateFile(const std::string& parent, std::string& why) const {
    why = unsafeParent(parent.c_str());
    if (!why.empty()) return nullptr;
    std::string folder = parent + "/quillmoor-XXXXXX";
    if (!mkdtemp(folder.data())) {  // made 0700
        why = failed("mkdtemp", std::strerror(errno));
        return nullptr;
    }
    const std::string name = std::string(memoryFileName_) + ".so";
    void* handle = nullptr;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int fd = dir < 0 ? -1 : openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) {
        why = failed("open", std::strerror(errno));
    } else {
        why = writeAll(fd, begin_, end_);
        if (close(fd) != 0 && why.empty()) why = failed("close", std::strerror(errno));
        if (why.empty()) {
            handle = dlopen((folder + "/" + name).c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
            if (!handle) why = failed("dlopen", dlerror());
        }
        unlinkat(dir, name.c_str(), 0);
    }
    if (dir >= 0) close(dir);
    rmdir(folder.c_str());
    return handle;
}

void* EmbeddedModule::load() {
    std::string why;
    void* handle = fromMemoryFile(why);
    if (!handle) {  // the kernel forbids executable memory files, or there is no /proc
        for (const std::string& parent : privateParents()) {
            std::string because;
            handle = fromPrivateFile(parent, because);
            if (handle) break;
            why += "; from a private file, " + because;
        }
    }
    if (!handle) {
        report(why);
        return nullptr;
    }
    loaded_ = true;
    return handle;
}

void* EmbeddedModule::entry(const char* name) {
    std::call_once(once_, [this] { handle_ = load(); });
    return handle_ ? dlsym(handle_, name) : nullptr;
}
