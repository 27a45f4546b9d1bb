#include "platform/SessionBus.h"
#include <sys/stat.h>

namespace SessionBus {
bool configured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    struct stat st {};
    return ::stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

QDBusConnection connection() {
    if (configured()) return QDBusConnection::sessionBus();
    // A name no connection was ever opened under: a connection that is not connected.
    return QDBusConnection(QStringLiteral("quillmoor-no-session-bus"));
}
}  // namespace SessionBus
