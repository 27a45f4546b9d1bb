/*
 * Turns GIO's application objects into plain DesktopApp values and starts applications from their
 * desktop files. Each public function that needs GIO gets it from LibGio::get() and gives an empty
 * result, or in launch() an error text, when that is null. The two list functions share
 * described(), which filters GIO's list, copies each entry through describe() and frees the list.
 * Nothing GIO owns leaves here: texts are copied into QStrings before their object is released.
 */
#include "platform/DesktopApps.h"
#include "platform/LibGio.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

DesktopApp describe(const LibGio& gio, GAppInfo* info, const char* file) {
    DesktopApp app;
    app.path = QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(file)).absoluteFilePath());
    app.name = text(gio.g_app_info_get_display_name(info));
    // An entry without a display name is shown by its file name less the last suffix:
    // "org.example.Viewer.desktop" gives "org.example.Viewer".
    if (app.name.isEmpty()) app.name = QFileInfo(app.path).completeBaseName();
    if (GIcon* icon = gio.g_app_info_get_icon(info)) {
        // The string is newly allocated and ours to free; it may be null for an icon that has no
        // text form, which leaves app.icon empty.
        gchar* name = gio.g_icon_to_string(icon);
        app.icon = text(name);
        g_free(name);
    }
    return app;
}

// The applications of a list GIO made, which is freed; with `shownOnly`, those whose
// entries do not ask to be left out of menus (NoDisplay, OnlyShowIn).
std::vector<DesktopApp> described(const LibGio& gio, GList* all, bool shownOnly) {
    std::vector<DesktopApp> out;
    for (GList* l = all; l; l = l->next) {
        auto* info = static_cast<GAppInfo*>(l->data);
        // The type check has to come first: the cast to GDesktopAppInfo below is valid only for
        // entries that pass it.
        if (!gio.isDesktopAppInfo(info) || (shownOnly && !gio.g_app_info_should_show(info))) continue;
        const char* file = gio.g_desktop_app_info_get_filename(reinterpret_cast<GDesktopAppInfo*>(info));
        if (file) out.push_back(describe(gio, info, file));
    }
    // Releases the reference held on each application along with the list, skipped entries
    // included, so `all` must not be used after this call.
    g_list_free_full(all, gio.g_object_unref);
    return out;
}
}  // namespace

namespace DesktopApps {
std::vector<DesktopApp> forContentType(const QString& mimeType) {
    const LibGio* const gio = LibGio::get();
    if (!gio) return {};
    // Hidden entries stay in: an application may keep out of the menus and still be registered as
    // a handler for the type.
    return described(*gio, gio->g_app_info_get_all_for_type(mimeType.toUtf8().constData()), false);
}

std::vector<DesktopApp> all() {
    const LibGio* const gio = LibGio::get();
    if (!gio) return {};
    return described(*gio, gio->g_app_info_get_all(), true);
}

std::optional<DesktopApp> fromFile(const QString& path) {
    if (!path.endsWith(QLatin1String(".desktop"))) return std::nullopt;
    const LibGio* const gio = LibGio::get();
    if (!gio) return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    GDesktopAppInfo* info = gio->g_desktop_app_info_new_from_filename(file.constData());
    if (!info) return std::nullopt;
    DesktopApp app = describe(*gio, reinterpret_cast<GAppInfo*>(info), file.constData());
    gio->g_object_unref(info);
    return app;
}

QString ownFileName() { return QStringLiteral("quillmoor.desktop"); }

std::optional<QString> launch(const QString& desktopFile, const QStringList& paths) {
    const LibGio* const gio = LibGio::get();
    if (!gio) return QStringLiteral("The application couldn’t be started.");
    const QByteArray file = QFile::encodeName(desktopFile);
    GDesktopAppInfo* info = gio->g_desktop_app_info_new_from_filename(file.constData());
    if (!info) return QStringLiteral("%1 doesn’t describe an application that can be started.").arg(desktopFile);
    // File URIs made by GIO itself from the names' bytes: the entry's command gets back
    // exactly these files, whatever characters their names hold.
    GList* uris = nullptr;
    for (const QString& p : paths) {
        GFile* f = gio->g_file_new_for_path(QFile::encodeName(QFileInfo(p).absoluteFilePath()).constData());
        // The URI string is allocated for us and belongs to the list from here on, until
        // g_list_free_full() below frees both.
        uris = g_list_append(uris, gio->g_file_get_uri(f));
        gio->g_object_unref(f);
    }
    GError* error = nullptr;
    const gboolean started =
        gio->g_app_info_launch_uris(reinterpret_cast<GAppInfo*>(info), uris, nullptr, &error);
    g_list_free_full(uris, g_free);
    gio->g_object_unref(info);
    if (started) return std::nullopt;
    // The message belongs to `error`, so it is copied before the error is freed.
    QString why = error ? text(error->message) : QString();
    if (error) g_error_free(error);
    return why.isEmpty() ? QStringLiteral("The application couldn’t be started.") : why;
}
}  // namespace DesktopApps
