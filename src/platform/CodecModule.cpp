#include "platform/CodecModule.h"
#include "platform/EmbeddedModule.h"

// The module's file as the build placed it in the program (CodecModuleImage.c).
extern "C" const unsigned char quillmoor_codecs_module[];
extern "C" const unsigned char quillmoor_codecs_module_end[];

namespace {

EmbeddedModule& codecs() {
    static EmbeddedModule module("codec module", "videos and HEIF files cannot be read", "quillmoor-codecs",
                                 quillmoor_codecs_module, quillmoor_codecs_module_end);
    return module;
}

}  // namespace

void* CodecModule::entry(const char* name) { return codecs().entry(name); }

bool CodecModule::isLoaded() { return codecs().isLoaded(); }
