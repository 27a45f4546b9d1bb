#pragma once
#include <QString>

// Starting the program again after an update replaced it. The request is made while the
// application runs; the new copy is started only after the old one has let go of its
// single-instance socket, so that it does not hand over to the copy that is ending.
// Main thread.
namespace Relaunch {
void request(const QString& executable);
// The program a relaunch was asked for; empty when none was.
QString pending();
// Starts the requested program, detached, when there is a request; call on the way out.
void startIfRequested();
}  // namespace Relaunch
