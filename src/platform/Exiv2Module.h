#pragma once

// Exiv2, with what only it links, lives in a module of the program's own
// (libquillmoor-exiv2.so), apart from the codec module: it is loaded the first time a file
// needs Exiv2 (the metadata of a PNG, a TIFF or a RAW format our own readers do not take),
// so a start-up with a folder of JPEGs never maps it, and a folder of
// RAW files never maps FFmpeg. Carried inside the program and loaded as EmbeddedModule says.
namespace Exiv2Module {

// The entry point of that name, or null where the module or the entry cannot be found. The
// module is loaded once and never unloaded; safe on any thread.
void* entry(const char* name);

// Whether the module has been loaded in this process.
bool isLoaded();

}  // namespace Exiv2Module
