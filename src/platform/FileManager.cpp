#include "platform/FileManager.h"
#include "platform/LibGio.h"
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace FileManager {
namespace {
const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");

// Each folder once, in the order its first file was given.
QStringList foldersOf(const QStringList& paths) {
    QStringList folders;
    for (const QString& p : paths) {
        const QString folder = QFileInfo(QDir::cleanPath(p)).absolutePath();
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

void openEach(const QStringList& folders, const FolderOpener& opener) {
    for (const QString& f : folders) opener(f);
}
}  // namespace

QStringList fileUris(const QStringList& paths) {
    QStringList uris;
    for (const QString& p : paths)
        uris << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
    return uris;
}

void openFolder(const QString& folder) {
    // The desktop's launcher gets the folder's URI as one argument; no shell is involved.
    const QByteArray uri = QUrl::fromLocalFile(folder).toEncoded();
    if (const LibGio* const gio = LibGio::get()) gio->g_app_info_launch_default_for_uri(uri.constData(), nullptr, nullptr);
}

void reveal(const QStringList& paths, const QDBusConnection& bus, FolderOpener fallback) {
    if (paths.isEmpty()) return;
    const QStringList folders = foldersOf(paths);
    if (!bus.isConnected()) return openEach(folders, fallback);
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("ShowItems"));
    // The second argument is a startup-notification id; none is known here.
    call << fileUris(paths) << QString();
    // Without an answer (no file manager registered, or one that hangs) the folders open
    // instead; a file manager is started by the bus on demand, which may take a moment.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folders, fallback = std::move(fallback)] {
                         if (watcher->isError()) openEach(folders, fallback);
                         watcher->deleteLater();
                     });
}

}  // namespace FileManager
