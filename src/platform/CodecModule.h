#pragma once

// FFmpeg, libheif and Qt Multimedia, with the codecs, sound and hardware-video libraries they
// pull in, live in a module of the program's own (libquillmoor-codecs.so) that is loaded the
// first time a video or a HEIF file needs one of them, as Qt loads its plugins. A start-up and
// a command-line mode that show or read only JPEGs and RAW files never map them. The program
// carries the module inside itself, so an update that replaces the program file replaces the
// module with it: the first need writes it to an anonymous memory file and loads that.
//
// The module offers each interface through one entry point with C linkage whose name carries
// the interface's version ("quillmoor_heif_codec_v1"): an interface that changes gets a new
// name, so a stale module is refused rather than called wrongly.
namespace CodecModule {

// The entry point of that name, or null where the module or the entry cannot be found. The
// module is loaded once and never unloaded; safe on any thread.
void* entry(const char* name);

// Whether the module has been loaded in this process.
bool isLoaded();

}  // namespace CodecModule
