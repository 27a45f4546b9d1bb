/*
 * Fills one table for the whole process with GIO and GObject functions on the first call to get();
 * later calls return the same pointer, null included.
 */
#include "platform/LibGio.h"
#include "platform/SystemLibrary.h"

namespace {

constexpr const char* soname = "libgio-2.0.so.0";

}  // namespace

const LibGio* LibGio::get() {
    // GObject's functions are found through GIO, which needs it.
    static const LibGio* const functions = SystemLibrary::load<LibGio>(soname, [](void* handle, LibGio& f) {
#define RESOLVE(name) QUILLMOOR_RESOLVE(f, handle, soname, name)
        // A field added to LibGio needs its name in this chain as well, or nothing here sets it.
        // One name that fails makes the whole result false.
        return RESOLVE(g_app_info_get_all) && RESOLVE(g_app_info_should_show) &&
               RESOLVE(g_app_info_get_all_for_type) && RESOLVE(g_app_info_get_display_name) &&
               RESOLVE(g_app_info_get_icon) && RESOLVE(g_app_info_launch_uris) &&
               RESOLVE(g_app_info_launch_default_for_uri) && RESOLVE(g_desktop_app_info_get_type) &&
               RESOLVE(g_desktop_app_info_get_filename) && RESOLVE(g_desktop_app_info_new_from_filename) &&
               RESOLVE(g_file_new_for_path) && RESOLVE(g_file_get_uri) && RESOLVE(g_icon_to_string) &&
               RESOLVE(g_object_unref) && RESOLVE(g_type_check_instance_is_a);
#undef RESOLVE
    });
    return functions;
}
