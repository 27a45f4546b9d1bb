/*
 * Takes a hold on sleep in the constructor and gives it back in the destructor. logind is asked
 * first and the portal only when that fails, so an object has one hold at most. Success is
 * recorded as a descriptor or as a request path, and the destructor releases whichever is set.
 */
#include "platform/SleepInhibitor.h"
#include "platform/SessionBus.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDebug>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int busTimeout = 2000;  // milliseconds

// Asked before any call, because a message to a service that isn't running may make the bus start
// it. `why` is written only when the answer is false.
bool serviceRuns(QDBusConnection& bus, const QString& service, QString& why) {
    if (!bus.isConnected()) {
        why = QStringLiteral("no bus");
        return false;
    }
    if (!bus.interface() || !bus.interface()->isServiceRegistered(service)) {
        why = service + QStringLiteral(" isn't running");
        return false;
    }
    return true;
}
}  // namespace

SleepInhibitor::SleepInhibitor(const QString& reason) {
    QString logind, portal;
    if (fromLogind(reason, logind) || fromPortal(reason, portal)) return;
    qInfo().noquote() << QStringLiteral("The computer may sleep during this import: nothing keeps it awake (logind: %1; desktop portal: %2).")
                             .arg(logind, portal);
}

SleepInhibitor::~SleepInhibitor() {
    if (fd_ >= 0) ::close(fd_);
    if (!portalRequest_.isEmpty()) {
        QDBusInterface request(QStringLiteral("org.freedesktop.portal.Desktop"), portalRequest_,
                               QStringLiteral("org.freedesktop.portal.Request"), SessionBus::connection());
        // The destructor blocks on this call, so a portal that doesn't answer may delay it only
        // this long.
        request.setTimeout(busTimeout);
        request.call(QStringLiteral("Close"));
    }
}

bool SleepInhibitor::fromLogind(const QString& reason, QString& why) {
    QDBusConnection bus = QDBusConnection::systemBus();
    const QString service = QStringLiteral("org.freedesktop.login1");
    if (!serviceRuns(bus, service, why)) return false;
    QDBusInterface manager(service, QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    manager.setTimeout(busTimeout);
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), QStringLiteral("Quillmoor"), reason,
                     QStringLiteral("block"));
    // The call can succeed and still bring no usable descriptor, so both are checked.
    if (!reply.isValid() || !reply.value().isValid()) {
        why = reply.error().message();
        return false;
    }
    // The reply's descriptor closes with it; the lock lives as long as our copy.
    fd_ = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    // On failure fcntl gives -1, which is also the value for no lock, and the constructor goes on
    // to the portal.
    return fd_ >= 0;
}

bool SleepInhibitor::fromPortal(const QString& reason, QString& why) {
    QDBusConnection bus = SessionBus::connection();
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    if (!serviceRuns(bus, service, why)) return false;
    QDBusInterface inhibit(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                           QStringLiteral("org.freedesktop.portal.Inhibit"), bus);
    inhibit.setTimeout(busTimeout);
    // The portal's flags are bits: 4 for suspend and 8 for idle, 12 together.
    constexpr uint suspendAndIdle = 4 | 8;
    const QDBusReply<QDBusObjectPath> reply = inhibit.call(
        QStringLiteral("Inhibit"), QString(), suspendAndIdle, QVariantMap{{QStringLiteral("reason"), reason}});
    if (!reply.isValid()) {
        why = reply.error().message();
        return false;
    }
    // The path is kept because calling Close on that object is what ends the inhibition.
    portalRequest_ = reply.value().path();
    return true;
}
