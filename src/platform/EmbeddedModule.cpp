#include "platform/EmbeddedModule.h"
#include "platform/ClosedFolder.h"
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
#include <sys/random.h>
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

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether /proc is there to reach the file `fd` holds by path: the path leads to that very file.
bool procShows(int fd) {
    struct stat viaProc {}, held {};
    return stat(procPath(fd).c_str(), &viaProc) == 0 && fstat(fd, &held) == 0 && viaProc.st_dev == held.st_dev &&
           viaProc.st_ino == held.st_ino;
}

// Makes a folder of a fresh name in `parent` that only this user may enter and opens it; its
// name goes to `name`. -1 with the failure in `why`.
int freshFolder(int parent, std::string& name, std::string& why) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0;; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
            why = failed("getrandom", std::strerror(errno));
            return -1;
        }
        name = "quillmoor-";
        for (const unsigned char r : random) name += letters[r % (sizeof letters - 1)];
        if (mkdirat(parent, name.c_str(), 0700) == 0) break;
        if (errno != EEXIST || attempt == 100) {
            why = failed("mkdir", std::strerror(errno));
            return -1;
        }
    }
    const int dir = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (dir >= 0 && fstat(dir, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0) return dir;
    why = dir < 0 ? failed("open", std::strerror(errno)) : name + ": not this user's alone";
    if (dir >= 0) close(dir);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    return -1;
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
    // Kept for the life of the process. So is the descriptor: the dynamic loader knows a
    // module by its path, and would take another module loaded later through the same
    // descriptor number for this one.
    void* const handle = dlopen(procPath(fd).c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        why = failed("dlopen", dlerror());
        close(fd);
    }
    return handle;
}

// The module's bytes in a file of a fresh folder only this user may enter, made in `parent`
// (a folder no other user can change, see ClosedFolder), created exclusively and never
// through a link, loaded, then removed with its folder. The loader maps the very file written:
// through /proc/self/fd where /proc shows it (the descriptor is then kept, as for a memory
// file); else by its path, which reaches that file again because no other user can change
// any folder or link on the way to it, nor the fresh folder, so no one can put another file
// there between the write and the load.
void* EmbeddedModule::fromPrivateFile(const std::string& parent, std::string& why) const {
    const ClosedFolder closed(parent);
    if (closed.fd() < 0) {
        why = closed.problem();
        return nullptr;
    }
    std::string folder;
    const int dir = freshFolder(closed.fd(), folder, why);
    if (dir < 0) return nullptr;
    const std::string name = std::string(memoryFileName_) + ".so";
    void* handle = nullptr;
    const int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) {
        why = failed("open", std::strerror(errno));
    } else {
        why = writeAll(fd, begin_, end_);
        const bool throughProc = procShows(fd);
        const std::string path = throughProc ? procPath(fd) : closed.resolved() + "/" + folder + "/" + name;
        if (why.empty()) {
            handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
            if (!handle) why = failed("dlopen", dlerror());
        }
        if (!handle || !throughProc) close(fd);
        unlinkat(dir, name.c_str(), 0);
    }
    close(dir);
    unlinkat(closed.fd(), folder.c_str(), AT_REMOVEDIR);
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
