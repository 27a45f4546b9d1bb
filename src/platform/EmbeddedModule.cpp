#include "platform/EmbeddedModule.h"
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Asks for an executable memory file where memfd_noexec would otherwise seal it against
// mapping code (kernels from 6.3 on); older kernels refuse the flag they do not know.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

void EmbeddedModule::report(const char* step, const char* why) const {
    std::fprintf(stderr, "quillmoor: the %s could not be loaded (%s: %s): %s\n", what_, step, why, without_);
}

// The module's bytes in an anonymous file, sealed against change where the kernel allows it,
// or -1.
int EmbeddedModule::moduleFile() const {
    int fd = memfd_create(memoryFileName_, MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = memfd_create(memoryFileName_, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        report("memfd_create", std::strerror(errno));
        return -1;
    }
    const unsigned char* next = begin_;
    while (next < end_) {
        const ssize_t written = write(fd, next, static_cast<size_t>(end_ - next));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            report("write", written < 0 ? std::strerror(errno) : "nothing written");
            close(fd);
            return -1;
        }
        next += written;
    }
    // Older kernels know no seals; the file is private to this process either way.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

void* EmbeddedModule::load() {
    const int fd = moduleFile();
    if (fd < 0) return nullptr;
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    // Kept for the life of the process. So is the descriptor: the dynamic loader knows a
    // module by its path, and would take another module loaded later through the same
    // descriptor number for this one.
    void* const handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        report("dlopen", dlerror());
        close(fd);
        return nullptr;
    }
    loaded_ = true;
    return handle;
}

void* EmbeddedModule::entry(const char* name) {
    std::call_once(once_, [this] { handle_ = load(); });
    return handle_ ? dlsym(handle_, name) : nullptr;
}
