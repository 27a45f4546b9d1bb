#pragma once
#include <blkid/blkid.h>

// The functions of libblkid that the program calls, loaded the first time a volume's label or
// identifier has to be read from its superblock (the system's own records name most).
//
// Each member has the type of the function it stands for, so a call is checked against
// libblkid's own header.
struct LibBlkid {
    decltype(&::blkid_new_probe_from_filename) blkid_new_probe_from_filename;
    decltype(&::blkid_probe_enable_superblocks) blkid_probe_enable_superblocks;
    decltype(&::blkid_probe_set_superblocks_flags) blkid_probe_set_superblocks_flags;
    decltype(&::blkid_do_safeprobe) blkid_do_safeprobe;
    decltype(&::blkid_probe_lookup_value) blkid_probe_lookup_value;
    decltype(&::blkid_free_probe) blkid_free_probe;

    // Every function, or null where libblkid or one of them cannot be found (reported once on
    // standard error). Loaded once and never unloaded; safe on any thread.
    static const LibBlkid* get();
};
