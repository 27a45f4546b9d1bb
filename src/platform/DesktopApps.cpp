#include "platform/DesktopApps.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

DesktopApp describe(GAppInfo* info, const char* file) {
    DesktopApp app;
    app.path = QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(file)).absoluteFilePath());
    app.name = text(g_app_info_get_display_name(info));
    if (app.name.isEmpty()) app.name = QFileInfo(app.path).completeBaseName();
    if (GIcon* icon = g_app_info_get_icon(info)) {
        gchar* name = g_icon_to_string(icon);
        app.icon = text(name);
        g_free(name);
    }
    return app;
}
}  // namespace

namespace DesktopApps {
std::vector<DesktopApp> forContentType(const QString& mimeType) {
    std::vector<DesktopApp> out;
    GList* all = g_app_info_get_all_for_type(mimeType.toUtf8().constData());
    for (GList* l = all; l; l = l->next) {
        auto* info = static_cast<GAppInfo*>(l->data);
        if (!G_IS_DESKTOP_APP_INFO(info)) continue;
        const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
        if (file) out.push_back(describe(info, file));
    }
    g_list_free_full(all, g_object_unref);
    return out;
}

std::optional<DesktopApp> fromFile(const QString& path) {
    if (!path.endsWith(QLatin1String(".desktop"))) return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.constData());
    if (!info) return std::nullopt;
    DesktopApp app = describe(G_APP_INFO(info), file.constData());
    g_object_unref(info);
    return app;
}

QString ownFileName() { return QStringLiteral("quillmoor.desktop"); }

std::optional<QString> launch(const QString& desktopFile, const QStringList& paths) {
    const QByteArray file = QFile::encodeName(desktopFile);
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.constData());
    if (!info) return QStringLiteral("%1 doesn’t describe an application that can be started.").arg(desktopFile);
    // File URIs made by GIO itself from the names' bytes: the entry's command gets back
    // exactly these files, whatever characters their names hold.
    GList* uris = nullptr;
    for (const QString& p : paths) {
        GFile* f = g_file_new_for_path(QFile::encodeName(QFileInfo(p).absoluteFilePath()).constData());
        uris = g_list_append(uris, g_file_get_uri(f));
        g_object_unref(f);
    }
    GError* error = nullptr;
    const gboolean started = g_app_info_launch_uris(G_APP_INFO(info), uris, nullptr, &error);
    g_list_free_full(uris, g_free);
    g_object_unref(info);
    if (started) return std::nullopt;
    QString why = error ? text(error->message) : QString();
    if (error) g_error_free(error);
    return why.isEmpty() ? QStringLiteral("The application couldn’t be started.") : why;
}
}  // namespace DesktopApps
