/*
 * Binds the embedded Exiv2 image to a single EmbeddedModule that both functions share.
 */
#include "platform/Exiv2Module.h"
#include "platform/EmbeddedModule.h"

// The module's file as the build placed it in the program (Exiv2ModuleImage.c).
extern "C" const unsigned char quillmoor_exiv2_module[];
extern "C" const unsigned char quillmoor_exiv2_module_end[];

namespace {

EmbeddedModule& exiv2() {
    // Built at the first call, once even if threads race. Building it loads nothing, so isLoaded()
    // can be asked without mapping the module.
    static EmbeddedModule module("Exiv2 module",
                                 "the metadata of PNG, TIFF and most RAW files and the capture "
                                 "time of HEIF files cannot be read",
                                 "quillmoor-exiv2", quillmoor_exiv2_module, quillmoor_exiv2_module_end);
    return module;
}

}  // namespace

void* Exiv2Module::entry(const char* name) { return exiv2().entry(name); }

bool Exiv2Module::isLoaded() { return exiv2().isLoaded(); }
