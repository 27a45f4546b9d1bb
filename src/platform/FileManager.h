#pragma once
#include "platform/SessionBus.h"
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <functional>

// Shows files in the desktop's file manager, selected in their folders: the freedesktop
// file-manager service (org.freedesktop.FileManager1.ShowItems, which Nautilus, Dolphin,
// Nemo, Caja and Thunar offer) is asked on the session bus; where nothing answers, each
// folder that holds one of them is opened instead. Main thread only; returns at once and
// fails silently (there is nothing for the user to act on).
namespace FileManager {

// The file URIs the service is given: every character that is not allowed as it stands in
// a URI path is percent-encoded ("#" as "%23", "%" as "%25", a space as "%20"), so that no
// file name can end the path early or name another file.
QStringList fileUris(const QStringList& paths);

// Opens a folder the usual way (the desktop's handler for folders); replaceable in tests.
using FolderOpener = std::function<void(const QString& folder)>;
void openFolder(const QString& folder);

// Shows `paths` selected. `bus` and `fallback` are the session bus and openFolder unless a
// test gives others.
void reveal(const QStringList& paths, const QDBusConnection& bus = SessionBus::connection(),
            FolderOpener fallback = openFolder);

}  // namespace FileManager
