#pragma once
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

// The functions of GIO (and of GObject, which it needs) that the program calls, loaded the
// first time a window asks the desktop for its applications or opens a file with one. A
// start-up never maps GIO and the six libraries it brings (GObject, GModule, libmount,
// libblkid, SELinux, libffi). GLib itself is always loaded, by Qt. GIO's type macros
// (G_APP_INFO, G_IS_DESKTOP_APP_INFO) call into the libraries: use `isDesktopAppInfo` and
// plain casts instead.
//
// Each member has the type of the function it stands for, so a call is checked against
// GIO's own headers.
struct LibGio {
    decltype(&::g_app_info_get_all) g_app_info_get_all;
    decltype(&::g_app_info_get_all_for_type) g_app_info_get_all_for_type;
    decltype(&::g_app_info_get_display_name) g_app_info_get_display_name;
    decltype(&::g_app_info_get_icon) g_app_info_get_icon;
    decltype(&::g_app_info_launch_uris) g_app_info_launch_uris;
    decltype(&::g_app_info_should_show) g_app_info_should_show;
    decltype(&::g_app_info_launch_default_for_uri) g_app_info_launch_default_for_uri;
    decltype(&::g_desktop_app_info_get_type) g_desktop_app_info_get_type;
    decltype(&::g_desktop_app_info_get_filename) g_desktop_app_info_get_filename;
    decltype(&::g_desktop_app_info_new_from_filename) g_desktop_app_info_new_from_filename;
    decltype(&::g_file_new_for_path) g_file_new_for_path;
    decltype(&::g_file_get_uri) g_file_get_uri;
    decltype(&::g_icon_to_string) g_icon_to_string;
    decltype(&::g_object_unref) g_object_unref;
    decltype(&::g_type_check_instance_is_a) g_type_check_instance_is_a;

    // Whether an application's information comes from a desktop entry.
    bool isDesktopAppInfo(GAppInfo* info) const {
        return info && g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(info),
                                                  g_desktop_app_info_get_type());
    }

    // Every function, or null where GIO or one of them cannot be found (reported once on
    // standard error). Loaded once and never unloaded; safe on any thread.
    static const LibGio* get();
};
