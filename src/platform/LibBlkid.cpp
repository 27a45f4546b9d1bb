/*
 * Resolves the libblkid functions on the first call to get(); every later call returns the same
 * table, or the same null.
 */
#include "platform/LibBlkid.h"
#include "platform/SystemLibrary.h"

namespace {

constexpr const char* soname = "libblkid.so.1";

}  // namespace

const LibBlkid* LibBlkid::get() {
    static const LibBlkid* const functions = SystemLibrary::load<LibBlkid>(soname, [](void* handle, LibBlkid& f) {
#define RESOLVE(name) QUILLMOOR_RESOLVE(f, handle, soname, name)
        // The chain ends at the first name that fails, so the names after it are not looked up.
        return RESOLVE(blkid_new_probe_from_filename) && RESOLVE(blkid_probe_enable_superblocks) &&
               RESOLVE(blkid_probe_set_superblocks_flags) && RESOLVE(blkid_do_safeprobe) &&
               RESOLVE(blkid_probe_lookup_value) && RESOLVE(blkid_free_probe);
#undef RESOLVE
    });
    return functions;
}
