/*
 * Wraps dlopen and dlsym, handing back their null results after a line on standard error.
 */
#include "platform/SystemLibrary.h"
#include <cstdio>
#include <dlfcn.h>

void* SystemLibrary::open(const char* soname) {
    void* const handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) std::fprintf(stderr, "quillmoor: %s could not be loaded (%s)\n", soname, dlerror());
    return handle;
}

void* SystemLibrary::symbol(void* handle, const char* soname, const char* name) {
    // A null handle gives null without another message, since open has already reported the
    // library.
    void* const address = handle ? dlsym(handle, name) : nullptr;
    if (handle && !address) std::fprintf(stderr, "quillmoor: %s has no %s\n", soname, name);
    return address;
}
