/*
 * Holds a single path in a function-local static: a later request overwrites an earlier one, and
 * startIfRequested clears it, so calling that twice starts one copy.
 */
#include "platform/update/Relaunch.h"
#include <QProcess>

namespace Relaunch {
namespace {
QString& requested() {
    static QString path;
    return path;
}
}  // namespace

void request(const QString& executable) { requested() = executable; }

QString pending() { return requested(); }

void startIfRequested() {
    if (requested().isEmpty()) return;
    QProcess::startDetached(requested(), {});
    requested().clear();
}
}  // namespace Relaunch
