#include "platform/FileManager.h"
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QUrl>
#include <gio/gio.h>

namespace FileManager {
namespace {
QStringList parentFolders(const QStringList& paths) {
    QStringList folders;
    for (const QString& p : paths) {
        const QString folder = QFileInfo(p).absolutePath();
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

void openWithDesktop(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QByteArray uri = QUrl::fromLocalFile(folder).toEncoded();
        // The desktop's launcher expands the URI into an argument; no shell is involved.
        g_app_info_launch_default_for_uri(uri.constData(), nullptr, nullptr);
    }
}
}  // namespace

QStringList uris(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
    return out;
}

void showItems(const QStringList& paths) {
    showItems(paths, QDBusConnection::sessionBus(), openWithDesktop);
}

void showItems(const QStringList& paths, const QDBusConnection& bus,
               std::function<void(const QStringList& folders)> fallback) {
    if (paths.isEmpty()) return;
    const QStringList folders = parentFolders(paths);
    if (!bus.isConnected()) {
        if (fallback) fallback(folders);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris(paths) << QString();
    // A file manager that is not running yet is started by the bus; that may take a while.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folders, fallback = std::move(fallback)] {
                         if (watcher->isError() && fallback) fallback(folders);
                         watcher->deleteLater();
                     });
}
}  // namespace FileManager
