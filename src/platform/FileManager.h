#pragma once
#include <QDBusConnection>
#include <QStringList>
#include <functional>

// The desktop's file manager, asked to show files and folders selected in their folders
// (freedesktop's org.freedesktop.FileManager1.ShowItems on the session bus, which Nautilus,
// Dolphin, Nemo and Thunar answer). Where no file manager answers, the folders that hold
// the items are opened with the desktop's default application for folders instead.
// Main thread; the call does not wait for the file manager. Nothing is reported: the user
// sees the file manager come up, or not.
namespace FileManager {
void showItems(const QStringList& paths);
// The same on another bus (tests run a bus of their own); `fallback` is told the folders
// to open when no file manager answers there.
void showItems(const QStringList& paths, const QDBusConnection& bus,
               std::function<void(const QStringList& folders)> fallback);
// Each item as the file URI the file manager is given: percent-encoded, so that a "#",
// "%" or "?" in a name stays part of the name.
QStringList uris(const QStringList& paths);
}  // namespace FileManager
