#pragma once
#include <QDBusConnection>

// The desktop session's bus, only where the session has one: an address in the environment
// or the usual socket in the runtime folder. Without either, libdbus would start a bus of its
// own ("autolaunch", a fork and exec of dbus-launch from whichever thread asks), which can
// hang that thread for good and would offer none of the desktop's services anyway.
// Any thread; where there is no bus, the connection returned is simply not connected.
namespace SessionBus {
bool configured();
QDBusConnection connection();
}  // namespace SessionBus
