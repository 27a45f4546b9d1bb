#include "platform/CodecModule.h"
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// The module's file as the build placed it in the program (CodecModuleImage.c).
extern "C" const unsigned char quillmoor_codecs_module[];
extern "C" const unsigned char quillmoor_codecs_module_end[];

namespace {

std::atomic<bool> g_loaded{false};

void report(const char* what, const char* why) {
    std::fprintf(stderr, "quillmoor: the codec module could not be loaded (%s: %s): videos and HEIF files "
                         "cannot be read\n", what, why);
}

// Asks for an executable memory file where memfd_noexec would otherwise seal it against
// mapping code (kernels from 6.3 on); older kernels refuse the flag they do not know.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// The module's bytes in an anonymous file, sealed against change where the kernel allows it,
// or -1.
int moduleFile() {
    int fd = memfd_create("quillmoor-codecs", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = memfd_create("quillmoor-codecs", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        report("memfd_create", std::strerror(errno));
        return -1;
    }
    const unsigned char* next = quillmoor_codecs_module;
    while (next < quillmoor_codecs_module_end) {
        const ssize_t written = write(fd, next, static_cast<size_t>(quillmoor_codecs_module_end - next));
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

void* load() {
    const int fd = moduleFile();
    if (fd < 0) return nullptr;
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    // Kept for the life of the process; the mapping outlives the descriptor.
    void* const handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    close(fd);
    if (!handle) {
        report("dlopen", dlerror());
        return nullptr;
    }
    g_loaded = true;
    return handle;
}

}  // namespace

void* CodecModule::entry(const char* name) {
    static void* const handle = load();
    return handle ? dlsym(handle, name) : nullptr;
}

bool CodecModule::isLoaded() { return g_loaded; }
